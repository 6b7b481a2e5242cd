/*
 * Shows a story segment's two options and moves the story on when one is clicked. SelectionSegment
 * hides both in Start, and AnimateOptions later grows them back through PopIn, turning on each
 * option's canvas at the end. SelectionOption handles the pointer: it shrinks on press, recovers
 * on release, and on a click asks the manager to spawn the following segment.
 */
#include "minigames/stories/SelectionSegment.h"

#include "minigames/stories/TreeGame2MinigameManager.h"

#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"

TOVRA_REGISTER_TYPE(SelectionSegment, "SelectionSegment");
TOVRA_REGISTER_TYPE(SelectionOption, "SelectionOption");

void SelectionSegment::Register(engine::TypeBuilder<SelectionSegment>& t) {
    t.Base<engine::Component>();
    t.Setting("situationDescriptionText", &SelectionSegment::situationDescriptionText);
    t.Setting("option1", &SelectionSegment::option1);
    t.Setting("option2", &SelectionSegment::option2);
    t.Setting("option1OriginalScale", &SelectionSegment::option1OriginalScale);
    t.Setting("option2OriginalScale", &SelectionSegment::option2OriginalScale);
    t.Message("AnimateOptions", &SelectionSegment::AnimateOptions);
}

// Each scale is stored before it is cleared, since PopIn grows the option back to the stored
// value. AnimateOptions therefore has to run after this.
void SelectionSegment::Start() {
    if (auto* o = option1.get()) {
        option1OriginalScale = o->transform().localScale;
        o->transform().localScale = {};
    }
    if (auto* o = option2.get()) {
        option2OriginalScale = o->transform().localScale;
        o->transform().localScale = {};
    }
}

namespace {
void SetCanvas(engine::SceneObject* option, bool on) {
    if (!option) return;
    if (auto* canvas = option->GetComponentInChildren<engine::Canvas>(true)) canvas->SetEnabled(on);
}
} // namespace

void SelectionSegment::TurnOffCanvas(engine::SceneObject* option) {
    SetCanvas(option, false);
}

void SelectionSegment::TurnOnCanvas(engine::SceneObject* option) {
    SetCanvas(option, true);
}

// The canvas stays off until the option is fully grown. The callback holds a Ref, as the option
// may be destroyed before the tween ends; TurnOnCanvas accepts the resulting null.
void SelectionSegment::PopIn(engine::SceneObject* option, engine::Vector3 scale, float delay) {
    if (!option) return;
    option->transform().localScale = {};
    TurnOffCanvas(option);
    engine::Ref<engine::SceneObject> ref(option);
    engine::Tween::Scale(option->transform(), scale, 1)
        .SetEase(engine::Ease::OutBack)
        .SetDelay(delay)
        .OnComplete([ref] { TurnOnCanvas(ref.get()); });
}

// The first option is full size after 1 second and the second after 0.25 + 1 = 1.25 seconds.
void SelectionSegment::AnimateOptions() {
    PopIn(option1.get(), option1OriginalScale, 0);
    PopIn(option2.get(), option2OriginalScale, 0.25f);
}

void SelectionOption::Register(engine::TypeBuilder<SelectionOption>& t) {
    t.Base<engine::Component>();
    t.Setting("originalScale", &SelectionOption::originalScale);
    t.Setting("next", &SelectionOption::next);
}

void SelectionOption::Awake() {
    // Taken in Awake because SelectionSegment::Start sets its options' scale to zero, which would
    // leave nothing to return to.
    originalScale = transform().localScale;
}

void SelectionOption::OnPointerDown(engine::PointerEventData&) {
    // Based on the stored scale, not the current one, so quick repeated presses do not shrink it
    // further: a scale of 1 goes to 0.9 each time.
    engine::Tween::Scale(transform(), originalScale * 0.9f, 0.5f).SetEase(engine::Ease::OutBack);
}

void SelectionOption::OnPointerUp(engine::PointerEventData&) {
    engine::Tween::Scale(transform(), originalScale, 0.5f).SetEase(engine::Ease::OutBack);
}

void SelectionOption::OnPointerClick(engine::PointerEventData&) {
    if (auto* manager = TreeGame2MinigameManager::Instance())
        manager->SpawnSegment(next ? next : manager->sectionSegmentObj);
}
