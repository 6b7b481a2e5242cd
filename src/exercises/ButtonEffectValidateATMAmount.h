#pragma once

#include "audio/AudioCueSequence.h"
#include "audio/EnhancedAudioClip.h"
#include "engine/ui/PointerEvents.h"

#include <optional>
#include <string>

class ATMSimnpleInput;

namespace Tovra::Framework {

// The teller machine's accept button: pressed, it plays its own narration when the typed amount is
// one the machine can pay (a multiple of 20 up to 12000), and otherwise sounds the error and empties
// the amount fields.
class ButtonEffectValidateATMAmount : public AudioCueSequence, public engine::IPointerDownHandler {
public:
    static constexpr long long kMaxAmount = 12000;
    static constexpr long long kBillStep = 20;

    EnhancedAudioClip validationErrorSFX;
    engine::Ref<ATMSimnpleInput> amountField;
    // Cleared together with the first on an error, when set.
    engine::Ref<ATMSimnpleInput> amountField2;
    engine::Ref<ATMSimnpleInput> amountField3;
    engine::Ref<ATMSimnpleInput> amountField4;

    void OnPointerDown(engine::PointerEventData& e) override;
    void Validate();

    // The amount a field's text stands for: empty for an empty text, -1 for one that is not all
    // digits or is too long to be any amount.
    static std::optional<long long> ParseAmount(const std::string& text);
    static bool IsPayable(long long amount) {
        return amount >= 0 && amount <= kMaxAmount && amount % kBillStep == 0;
    }

    static void Register(engine::TypeBuilder<ButtonEffectValidateATMAmount>& t);

protected:
    void FirstFrame() override;
};

} // namespace Tovra::Framework
