#pragma once

#include "screens/PanelBase.h"

namespace Tovra::Framework {

// The consent panel: while it shows, the HUD's continue button closes it and opens the
// information panel in one press.
class HabeasDataPanel : public Quarn::Framework::UI::PanelBase {
public:
    engine::Ref<Quarn::Framework::UI::PanelBase> tovraInfoPanel;

    static void Register(engine::TypeBuilder<HabeasDataPanel>& t);

protected:
    void OnShow() override;
};

} // namespace Tovra::Framework
