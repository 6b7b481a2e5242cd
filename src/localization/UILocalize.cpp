/*
 * Fills its own object's text from a key and sheet at Start, then again on each language switch
 * until it is destroyed.
 */
#include "localization/UILocalize.h"

#include "localization/Localization.h"
#include "localization/TextElement.h"

TOVRA_REGISTER_TYPE(Quarn::Framework::Localization::UILocalize, "Quarn.Framework.Localization.UILocalize");

namespace Quarn::Framework::Localization {

void UILocalize::Register(engine::TypeBuilder<UILocalize>& t) {
    t.Base<engine::Component>();
    t.Setting("key", &UILocalize::key);
    t.Setting("sheet", &UILocalize::sheet);
    t.Message("UpdateLabel", &UILocalize::UpdateLabel);
}

std::string UILocalize::GetLocalizedString() const {
    return Localization::GetLocalizedString(key, sheet);
}

void UILocalize::UpdateLabel() {
    TextElement::SetText(gameObject(), GetLocalizedString(), "UILocalize");
}

void UILocalize::Start() {
    UpdateLabel();
    // The zero check keeps a repeated Start from subscribing twice, which would update the label
    // twice per switch.
    if (subscription_ == 0 && IsAlive()) {
        subscription_ =
            Localization::onLanguageChanged.Add(engine::WhileAlive(this, &UILocalize::UpdateLabel));
    }
}

void UILocalize::OnDestroy() {
    if (subscription_ != 0) Localization::onLanguageChanged.Remove(subscription_);
    // Back to 0, so a second call does not remove the same id again.
    subscription_ = 0;
}

} // namespace Quarn::Framework::Localization
