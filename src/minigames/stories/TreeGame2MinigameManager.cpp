/*
 * Runs a story as a chain of segments. SpawnSegment clones a template under the holder and scrolls
 * the holder; the end of the scroll starts the typing, and the end of the typing either animates
 * the segment's options or sends the story's end messages. spawnedSegmentRef carries the current
 * segment from one stage to the next, and completeHandler keeps the id of this manager's handler
 * on the typewriter, so that the old one can be removed before another is added.
 */
#include "minigames/stories/TreeGame2MinigameManager.h"

#include "engine/core/Messages.h"
#include "engine/device/Input.h"
#include "engine/tween/Tween.h"

TOVRA_REGISTER_TYPE(TreeGame2MinigameManager, "TreeGame2MinigameManager");

void TreeGame2MinigameManager::Register(engine::TypeBuilder<TreeGame2MinigameManager>& t) {
    t.Base<engine::Component>();
    t.Setting("sectionSegmentObj", &TreeGame2MinigameManager::sectionSegmentObj);
    t.Setting("sectionHolder", &TreeGame2MinigameManager::sectionHolder);
    t.Setting("imageDescriptionText", &TreeGame2MinigameManager::imageDescriptionText);
    t.Setting("spawnedSegmentRef", &TreeGame2MinigameManager::spawnedSegmentRef);
    t.Setting("storyEndMessages", &TreeGame2MinigameManager::storyEndMessages);
    t.Message("SpawnNewSegment", &TreeGame2MinigameManager::SpawnNewSegment);
    t.Message("StartTypeWriterEffect", &TreeGame2MinigameManager::StartTypeWriterEffect);
}

void TreeGame2MinigameManager::Start() {
    SpawnNewSegment();
}

// The typewriter may live on after this manager, so the handler is taken off it here, before the
// singleton base does its own teardown.
void TreeGame2MinigameManager::OnDestroy() {
    scroll.Kill();
    if (auto* tw = imageDescriptionText.get()) tw->OnComplete.Remove(completeHandler);
    MonoSingleton::OnDestroy();
}

void TreeGame2MinigameManager::Update() {
    // The click only raises a flag that the typing loop reads at its next step. A click with
    // nothing being typed has no lasting effect, since StartAnimation lowers the flag again.
    if (engine::Input::GetMouseButtonDown(0))
        if (auto* tw = imageDescriptionText.get()) tw->ForceFinish();
}

void TreeGame2MinigameManager::SpawnNewSegment() {
    SpawnSegment(sectionSegmentObj);
}

void TreeGame2MinigameManager::SpawnSegment(const engine::TemplateRef& segmentTemplate) {
    auto* holder = sectionHolder.get();
    if (!holder || !segmentTemplate) {
        engine::Log::Error("TreeGame2MinigameManager on " + name() +
                           " needs a segment template and a holder");
        return;
    }
    // A click during the scroll would stack a second segment and a second typing: one at a time.
    if (scroll.IsActive()) return;
    // With its handler removed and its routine stopped, the old text cannot complete and bring in
    // options while the next segment scrolls.
    if (auto* tw = imageDescriptionText.get()) {
        tw->OnComplete.Remove(completeHandler);
        tw->Clear();
    }
    if (auto* left = spawnedSegmentRef.get())
        engine::BroadcastMessage(left->gameObject(), "Stop", engine::Receiver::Optional);
    engine::SceneObject* segment = engine::Instantiate(segmentTemplate, holder);
    if (!segment) return;
    // Stacked below the others; the holder's scroll then brings it where the first one started.
    segment->transform().localPosition = {0, -10.0f * static_cast<float>(holder->childCount()), 0};
    spawnedSegmentRef = engine::Ref<SelectionSegment>(segment->GetComponent<SelectionSegment>());
    // The scroll guard above means the holder is at rest here, so each segment adds a full step:
    // from y = 0 to 10, then to 20. The step pairs with the 10 units per child used to place the
    // segment, so change both together.
    engine::Vector3 to = holder->transform().position();
    to.y += 10;
    scroll = engine::Tween::Move(holder->transform(), to, 1)
                 .SetEase(engine::Ease::InOutExpo)
                 .OnComplete(engine::WhileAlive(this, &TreeGame2MinigameManager::StartTypeWriterEffect));
}

void TreeGame2MinigameManager::StartTypeWriterEffect() {
    auto* tw = imageDescriptionText.get();
    auto* segment = spawnedSegmentRef.get();
    if (!tw || !segment) return;
    tw->OnComplete.Remove(completeHandler);
    // The handler runs many frames later, so it holds references and not raw pointers: a segment
    // or manager destroyed during the typing is then found to be null.
    engine::Ref<SelectionSegment> target(segment);
    engine::Ref<TreeGame2MinigameManager> self(this);
    completeHandler = tw->OnComplete.Add([target, self] {
        auto* s = target.get();
        if (!s) return;
        // One option is enough to keep the story going; the end messages need both to be empty.
        if (s->option1 || s->option2)
            s->AnimateOptions();
        else if (auto* m = self.get())
            for (const Message& message : m->storyEndMessages)
                message.Send();
    });
    tw->StartAnimation(segment->situationDescriptionText);
}
