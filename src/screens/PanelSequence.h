#pragma once

#include "screens/PanelBase.h"

#include "engine/core/Component.h"

#include <vector>

// Shows its panels one after another from its first frame, each once the one before has hidden.
class PanelSequence : public engine::Component {
public:
    std::vector<engine::Ref<Quarn::Framework::UI::PanelBase>> panels;

    static void Register(engine::TypeBuilder<PanelSequence>& t);

protected:
    void Start() override;

private:
    engine::Routine Sequence();
};

// The same from a chosen panel on, with a quarter second before each; started on its first frame
// when asked to, or by a subclass.
class PanelSequenceBase : public engine::Component {
public:
    std::vector<engine::Ref<Quarn::Framework::UI::PanelBase>> panels;
    int sequenceStartIndex = 0;
    bool autostartSequence = false;

    static void Register(engine::TypeBuilder<PanelSequenceBase>& t);

protected:
    void Start() override;
    void StartSequence();

private:
    engine::Routine Sequence();
};
