/*
 * Plays lists of panels one at a time from a coroutine. Each step shows a panel and then looks
 * every frame whether its object is still active, so the panel's own hide, which deactivates it
 * last, is what moves the list on.
 */
#include "screens/PanelSequence.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

TOVRA_REGISTER_TYPE(PanelSequence, "PanelSequence");
TOVRA_REGISTER_TYPE(PanelSequenceBase, "PanelSequenceBase");

namespace {

using Panel = Quarn::Framework::UI::PanelBase;

// Shows the panel and waits until it has hidden (its object inactive) or is gone.
engine::Routine ShowAndWait(engine::Ref<Panel> panel) {
    if (Panel* p = panel.get()) p->Show(0);
    // Show has already activated the object, so the wait cannot end before the panel appears. An
    // empty slot ends at once and is skipped.
    while (panel && panel->gameObject()->activeSelf())
        co_await engine::NextFrame();
}

} // namespace

void PanelSequence::Register(engine::TypeBuilder<PanelSequence>& t) {
    t.Base<engine::Component>();
    t.Setting("panels", &PanelSequence::panels);
}

void PanelSequence::Start() {
    StartRoutine(Sequence(), "Sequence");
}

engine::Routine PanelSequence::Sequence() {
    for (std::size_t i = 0; i < panels.size(); ++i)
        co_await ShowAndWait(panels[i]);
}

void PanelSequenceBase::Register(engine::TypeBuilder<PanelSequenceBase>& t) {
    t.Base<engine::Component>();
    t.Setting("panels", &PanelSequenceBase::panels);
    t.Setting("sequenceStartIndex", &PanelSequenceBase::sequenceStartIndex);
    t.Setting("autostartSequence", &PanelSequenceBase::autostartSequence);
}

void PanelSequenceBase::Start() {
    if (autostartSequence) StartSequence();
}

void PanelSequenceBase::StartSequence() {
    StartRoutine(Sequence(), "Sequence");
}

engine::Routine PanelSequenceBase::Sequence() {
    // A negative start counts as 0 and one past the end shows nothing; with three panels and a
    // start of 1, the second and third are shown.
    for (int i = std::max(0, sequenceStartIndex); i < static_cast<int>(panels.size()); ++i) {
        co_await engine::Seconds(0.25f);
        co_await ShowAndWait(panels[static_cast<std::size_t>(i)]);
    }
}
