/*
 * Opens the input panel on one amount, whether by a press or by the scene message "Edit", looking
 * up the panel and the amount afresh each time.
 */
#include "exercises/ButtonEffectEditAmount.h"

#include "textentry/InputPanels.h"
#include "textentry/TextWithPlaceHolder.h"

namespace Tovra::Framework {

TOVRA_REGISTER_TYPE(ButtonEffectEditAmount, "Tovra.Framework.ButtonEffectEditAmount");

void ButtonEffectEditAmount::Register(engine::TypeBuilder<ButtonEffectEditAmount>& t) {
    t.Base<engine::Component>();
    t.Setting("inputPanel", &ButtonEffectEditAmount::inputPanel);
    t.Setting("amount", &ButtonEffectEditAmount::amount);
    t.Setting("title", &ButtonEffectEditAmount::title);
    t.Message("Edit", &ButtonEffectEditAmount::Edit);
}

void ButtonEffectEditAmount::Edit() {
    InputPanel* panel = inputPanel.get();
    TextWithPlaceHolder* target = amount ? amount.get() : GetComponent<TextWithPlaceHolder>();
    // Checked before anything is touched, so a missing panel or amount leaves the title as it was.
    if (!panel || !target) return;
    if (!title.empty()) panel->SetTitle(title);
    // Title and text go in first, so the panel comes up already set for this amount.
    panel->SetText(target);
    panel->ShowImmediate();
}

} // namespace Tovra::Framework
