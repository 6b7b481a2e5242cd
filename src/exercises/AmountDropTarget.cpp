/*
 * Adds up dropped pieces until their values reach the goal exactly. A drop is looked up in the
 * parallel lists items and values, then either refused with no change to the total or taken in.
 * Taking it in hides the piece, raises total_, refreshes the label and stores the sum in the
 * screen's topic. Only then does it send the goal messages or play the drop sound.
 */
#include "exercises/AmountDropTarget.h"

#include "exercises/CalculatorAmounts.h"
#include "screens/Screen.h"
#include "userdata/LessonTopic.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

TOVRA_REGISTER_TYPE(AmountDropTarget, "AmountDropTarget");

void AmountDropTarget::Register(engine::TypeBuilder<AmountDropTarget>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("goal", &AmountDropTarget::goal);
    t.Setting("items", &AmountDropTarget::items);
    t.Setting("values", &AmountDropTarget::values);
    t.Setting("totalLabel", &AmountDropTarget::totalLabel);
    t.Setting("totalKey", &AmountDropTarget::totalKey);
    t.Setting("dropSFX", &AmountDropTarget::dropSFX);
    t.Setting("tooMuchSFX", &AmountDropTarget::tooMuchSFX);
    t.Setting("goalMessages", &AmountDropTarget::goalMessages);
    t.Message("OnDrop",
              static_cast<void (AmountDropTarget::*)(engine::PointerEventData*)>(&AmountDropTarget::OnDrop));
    t.Message("Stop", &AmountDropTarget::Stop);
}

void AmountDropTarget::Start() {
    ShowTotal();
}

int AmountDropTarget::ValueOf(const engine::SceneObject* piece) const {
    // The lists are paired by index, and the shorter one sets the limit: an item without a
    // matching value is never found and counts as no money.
    for (std::size_t i = 0; i < items.size() && i < values.size(); ++i)
        if (items[i].get() == piece) return values[i];
    return -1;
}

void AmountDropTarget::ShowTotal() {
    if (engine::Text* label = totalLabel.get())
        label->text = CalculatorAmounts::FormatAsMoney(std::to_string(total_));
}

void AmountDropTarget::OnDrop(engine::PointerEventData* e) {
    if (e) OnDrop(*e);
}

void AmountDropTarget::OnDrop(engine::PointerEventData& e) {
    // The goal > 0 part matters because total_ starts at 0: without it a goal of 0 would count as
    // already made and every drop would return here silently.
    engine::SceneObject* piece = e.pointerDrag.get();
    // Once the goal is made the bank is full: what comes later goes back.
    if (!piece || (goal > 0 && total_ >= goal)) return;
    const int value = ValueOf(piece);
    if (value < 0) return;
    // With goal 50 and total 30, a 25 would make 55 and is refused, while a 20 makes exactly 50
    // and goes on to the goal messages.
    if (total_ + value > goal) {
        StartRoutine(tooMuchSFX.CueIn(cachedAudio()));
        return;
    }
    // Inside the bank and out of sight; a hidden piece gets no end of its drag, so it stays.
    piece->SetParent(gameObject(), false);
    piece->SetActive(false);
    total_ += value;
    ShowTotal();
    // The new sum is stored before the goal messages go out, so whatever they trigger can already
    // read it from the topic.
    if (!totalKey.empty())
        if (auto* screen = Tovra::Framework::Screen::current())
            screen->lessonTopic().SetValueForKey(totalKey, std::to_string(total_));
    // The piece that completes the goal plays no drop sound; its messages take that place.
    if (total_ == goal)
        for (const Message& m : goalMessages)
            m.Send();
    else
        StartRoutine(dropSFX.CueIn(cachedAudio()));
}

void AmountDropTarget::Stop() {
    if (auto* source = cachedAudio()) source->Stop();
    StopAllRoutines();
}
