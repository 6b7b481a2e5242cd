#pragma once

#include "core/MonoSingleton.h"
#include "engine/core/Template.h"
#include "engine/tween/TweenHandle.h"
#include "messages/Message.h"
#include "minigames/stories/SelectionSegment.h"
#include "minigames/stories/TypeWriterEffect.h"

// A story told in segments: each new segment scrolls in below the last, its situation is typed out,
// and its two options pop in; choosing either brings the next segment, the one the option names or
// else the story's own. A segment with no options ends the story: once it is typed, the story's end
// messages go. The segment left behind is silenced ("Stop" to all of it), so that its narration does
// not talk over the next one.
class TreeGame2MinigameManager : public Quarn::Framework::Utils::MonoSingleton<TreeGame2MinigameManager> {
public:
    engine::TemplateRef sectionSegmentObj;
    engine::Ref<engine::SceneObject> sectionHolder;
    engine::Ref<TypeWriterEffect> imageDescriptionText;
    engine::Ref<SelectionSegment> spawnedSegmentRef;
    std::vector<Message> storyEndMessages;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void SpawnNewSegment();
    void SpawnSegment(const engine::TemplateRef& segmentTemplate);
    void StartTypeWriterEffect();

    static void Register(engine::TypeBuilder<TreeGame2MinigameManager>& t);

private:
    engine::TweenHandle scroll;
    int completeHandler = 0;
};
