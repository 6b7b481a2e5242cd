/*
 * Checks the typed amount on each press and either plays the inherited cue sequence or sounds the
 * error and clears the fields. The text passes through ParseAmount and then IsPayable. Only the
 * first field is checked; the other three are just cleared along with it.
 */
#include "exercises/ButtonEffectValidateATMAmount.h"

#include "exercises/ATMSimnpleInput.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

TOVRA_REGISTER_TYPE(Tovra::Framework::ButtonEffectValidateATMAmount,
                    "Tovra.Framework.ButtonEffectValidateATMAmount");

namespace Tovra::Framework {

void ButtonEffectValidateATMAmount::Register(engine::TypeBuilder<ButtonEffectValidateATMAmount>& t) {
    t.Base<AudioCueSequence>();
    t.Setting("validationErrorSFX", &ButtonEffectValidateATMAmount::validationErrorSFX);
    t.Setting("amountField", &ButtonEffectValidateATMAmount::amountField);
    t.Setting("amountField2", &ButtonEffectValidateATMAmount::amountField2);
    t.Setting("amountField3", &ButtonEffectValidateATMAmount::amountField3);
    t.Setting("amountField4", &ButtonEffectValidateATMAmount::amountField4);
}

void ButtonEffectValidateATMAmount::FirstFrame() {
    InitializeSequence(0);
}

void ButtonEffectValidateATMAmount::OnPointerDown(engine::PointerEventData&) {
    Validate();
}

std::optional<long long> ButtonEffectValidateATMAmount::ParseAmount(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // Past this many digits no amount is payable, and the value could not be held.
    if (text.size() > 15) return -1;
    long long value = 0;
    for (char c : text) {
        // A sign, a decimal point or a space ends here too; -1 lies below the range IsPayable
        // accepts, so the caller needs no separate test for bad text.
        if (c < '0' || c > '9') return -1;
        // "240" builds up as 2, 24, 240, which is payable; 250 leaves 10 when divided by 20 and is
        // refused.
        value = value * 10 + (c - '0');
    }
    return value;
}

void ButtonEffectValidateATMAmount::Validate() {
    ATMSimnpleInput* field = amountField.get();
    if (!field) {
        engine::Log::Error("ButtonEffectValidateATMAmount \"" + gameObject()->Path() +
                           "\" has no amount field");
        return;
    }
    auto amount = ParseAmount(field->text());
    // Nothing typed is not an error: there is no sound and the other fields keep their text.
    if (!amount) return;
    if (IsPayable(*amount)) {
        Play();
        return;
    }
    StartRoutine(validationErrorSFX.CueIn(cachedAudio()));
    for (auto* f : {field, amountField2.get(), amountField3.get(), amountField4.get()})
        if (f) f->Clear();
}

} // namespace Tovra::Framework
