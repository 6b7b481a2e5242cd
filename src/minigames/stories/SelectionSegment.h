#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/ui/PointerEvents.h"

#include <string>

// One segment of the story: the situation typed for it and its two options, which pop in once the
// text is out.
class SelectionSegment : public engine::Component {
public:
    std::string situationDescriptionText;
    engine::Ref<engine::SceneObject> option1;
    engine::Ref<engine::SceneObject> option2;
    engine::Vector3 option1OriginalScale;
    engine::Vector3 option2OriginalScale;

    void Start() override;
    void AnimateOptions();
    static void TurnOffCanvas(engine::SceneObject* option);
    static void TurnOnCanvas(engine::SceneObject* option);

    static void Register(engine::TypeBuilder<SelectionSegment>& t);

private:
    void PopIn(engine::SceneObject* option, engine::Vector3 scale, float delay);
};

// An option of a segment: presses squeeze it, a click (press and release on it) moves the story on,
// to the segment `next` names (what the choice leads to), or to the story's own segment without one.
class SelectionOption : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler,
                        public engine::IPointerClickHandler {
public:
    engine::Vector3 originalScale{1, 1, 1};
    engine::TemplateRef next;

    void Awake() override;
    void OnPointerDown(engine::PointerEventData&) override;
    void OnPointerUp(engine::PointerEventData&) override;
    void OnPointerClick(engine::PointerEventData&) override;

    static void Register(engine::TypeBuilder<SelectionOption>& t);
};
