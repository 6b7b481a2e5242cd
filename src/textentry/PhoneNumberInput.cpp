/*
 * Collects digits from a pad, shows them plainly or as asterisks, and checks their count against
 * the settings' limits. The pad's buttons reach it through the registered messages. AddNumber,
 * Delete and Clear pass the new text to SetText and keep _charCount in step themselves; Validate
 * goes by that count and sends a cue to one of two panels.
 */
#include "textentry/PhoneNumberInput.h"

#include "core/TovraApp.h"

#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

TOVRA_REGISTER_TYPE(PhoneNumberInput, "PhoneNumberInput");

namespace {

// The limits of the held settings asset, or the asset's own defaults without one.
std::pair<int, int> Limits() {
    // Asked anew on each call, so settings that load later take effect without a restart of this
    // component.
    if (const TovraSettings* settings = Tovra::Framework::Managers::TovraApp::LoadedSettings())
        return {settings->minPhoneNumberDigits, settings->maxPhoneNumberDigits};
    TovraSettings defaults;
    return {defaults.minPhoneNumberDigits, defaults.maxPhoneNumberDigits};
}

// Both panels must answer; an unset one is reported like one that does not answer.
void Send(engine::SceneObject* target, const char* message) {
    if (target)
        engine::SendMessage(target, message, engine::Receiver::Required);
    else
        engine::Log::Error(std::string("SendMessage ") + message +
                           " has no receiver! (PhoneNumberInput: none set)");
}

} // namespace

void PhoneNumberInput::Register(engine::TypeBuilder<PhoneNumberInput>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("phoneNumberText", &PhoneNumberInput::phoneNumberText);
    t.Setting("validationOKSFX", &PhoneNumberInput::validationOKSFX);
    t.Setting("maxCharsReachedSFX", &PhoneNumberInput::maxCharsReachedSFX);
    t.Setting("isPassword", &PhoneNumberInput::isPassword);
    t.Setting("cellPhoneInputPanel", &PhoneNumberInput::cellPhoneInputPanel);
    t.Setting("alertPanel", &PhoneNumberInput::alertPanel);
    t.Message("Delete", &PhoneNumberInput::Delete);
    t.Message("Clear", &PhoneNumberInput::Clear);
    t.Message("Validate", &PhoneNumberInput::Validate);
    t.Message("AddNumber", &PhoneNumberInput::AddNumber);
}

void PhoneNumberInput::Play(const EnhancedAudioClip& clip) {
    // On an object that is inactive in the hierarchy the clip is dropped without a message.
    if (gameObject()->activeInHierarchy()) StartRoutine(clip.CueIn(cachedAudio()), "CueIn");
}

// Expects a single digit, 0 to 9: the count rises by one however many characters the number adds.
// With a maximum of 10, the tenth digit plays the sound and an eleventh is ignored in silence.
void PhoneNumberInput::AddNumber(int number) {
    const int max = Limits().second;
    if (_charCount >= max) return;
    SetText(_text + std::to_string(number));
    ++_charCount;
    if (_charCount == max) Play(maxCharsReachedSFX);
}

void PhoneNumberInput::Delete() {
    // Also keeps the count from falling below zero.
    if (_text.empty()) return;
    std::string shorter = _text;
    shorter.pop_back();
    SetText(shorter);
    --_charCount;
}

void PhoneNumberInput::Clear() {
    SetText("");
    _charCount = 0;
}

void PhoneNumberInput::Validate() {
    auto [min, max] = Limits();
    // Both limits are inclusive: with 8 and 10, a count of 8 passes and 7 raises the alert. The
    // text is kept either way.
    if (_charCount >= min && _charCount <= max) {
        Play(validationOKSFX);
        Send(cellPhoneInputPanel.get(), "CueOut");
    } else {
        // The alert is switched on first, so that it is active when its CueIn message arrives.
        if (engine::SceneObject* alert = alertPanel.get()) alert->SetActive(true);
        Send(alertPanel.get(), "CueIn");
    }
}

// Leaves _charCount alone, so callers set it themselves. Masking touches the label and not _text,
// so text() returns the real digits.
void PhoneNumberInput::SetText(const std::string& value) {
    _text = value;
    if (engine::Text* label = phoneNumberText.get())
        label->text = isPassword ? std::string(value.size(), '*') : value;
}
