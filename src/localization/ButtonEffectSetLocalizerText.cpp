/*
 * On a click, looks up a text by key and sheet and writes it into the label through TextElement.
 * The lookup happens at click time, so the label gets the language current at that moment; nothing
 * here listens for a later language switch.
 */
#include "localization/ButtonEffectSetLocalizerText.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "localization/Localization.h"
#include "localization/TextElement.h"

TOVRA_REGISTER_TYPE(Quarn::Framework::Localization::ButtonEffectSetLocalizerText,
                    "Quarn.Framework.Localization.ButtonEffectSetLocalizerText");

namespace Quarn::Framework::Localization {

void ButtonEffectSetLocalizerText::Register(engine::TypeBuilder<ButtonEffectSetLocalizerText>& t) {
    t.Base<engine::Component>();
    t.Setting("sheet", &ButtonEffectSetLocalizerText::sheet);
    t.Setting("key", &ButtonEffectSetLocalizerText::key);
    t.Setting("label", &ButtonEffectSetLocalizerText::label);
    // OnPointerClick has two overloads, so the cast is needed to pick the one without arguments.
    t.Message("OnPointerClick", static_cast<void (ButtonEffectSetLocalizerText::*)()>(
                                    &ButtonEffectSetLocalizerText::OnPointerClick));
}

void ButtonEffectSetLocalizerText::OnPointerClick() {
    engine::SceneObject* target = label.get();
    // Without a label the click only logs a warning, and no lookup is made.
    if (!target) {
        engine::Log::Warning("ButtonEffectSetLocalizerText on '" +
                             (gameObject() ? gameObject()->Path() : "") + "': no label");
        return;
    }
    TextElement::SetText(target, Localization::GetLocalizedString(key, sheet),
                         "ButtonEffectSetLocalizerText");
}

} // namespace Quarn::Framework::Localization
