/*
 * Builds up a typed number as text and mirrors it into a label, masked for a PIN. Button messages
 * arrive as text, are checked by AddNumberAction and passed to AddNumber, which enforces the limit
 * and plays the sound. The real text stays in _text, so masking affects only what is shown.
 */
#include "exercises/ATMSimnpleInput.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

#include <charconv>

TOVRA_REGISTER_TYPE(ATMSimnpleInput, "ATMSimnpleInput");

void ATMSimnpleInput::Register(engine::TypeBuilder<ATMSimnpleInput>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("phoneNumberText", &ATMSimnpleInput::phoneNumberText);
    t.Setting("maxChars", &ATMSimnpleInput::maxChars);
    t.Setting("MaxCharsNotNeeded", &ATMSimnpleInput::MaxCharsNotNeeded);
    t.Setting("maxCharsReachedSFX", &ATMSimnpleInput::maxCharsReachedSFX);
    t.Setting("isPassword", &ATMSimnpleInput::isPassword);
    t.Message("AddNumber", &ATMSimnpleInput::AddNumberAction);
    t.Message("Delete", &ATMSimnpleInput::Delete);
    t.Message("Clear", &ATMSimnpleInput::Clear);
}

// Leaves charCount alone; AddNumber, Delete and Clear each adjust it themselves. The text is kept
// even when there is no label.
void ATMSimnpleInput::setText(const std::string& value) {
    _text = value;
    if (auto* label = phoneNumberText.get()) label->text = isPassword ? GetPassword(_text) : _text;
}

std::string ATMSimnpleInput::GetPassword(const std::string& s) const {
    return std::string(s.size(), '*');
}

void ATMSimnpleInput::AddNumber(int number) {
    if (maxChars <= 0) {
        setText(_text + std::to_string(number));
        return;
    }
    if (charCount >= maxChars) return;
    setText(_text + std::to_string(number));
    ++charCount;
    // With a limit of 4 the sound starts on the fourth key, and a fifth returns early above
    // without repeating it. MaxCharsNotNeeded adds the first key as a second trigger.
    if (charCount == maxChars || (MaxCharsNotNeeded && charCount == 1))
        StartRoutine(maxCharsReachedSFX.CueIn(cachedAudio()));
}

void ATMSimnpleInput::AddNumberAction(const std::string& digit) {
    int number = 0;
    auto [end, ec] = std::from_chars(digit.data(), digit.data() + digit.size(), number);
    // The whole string has to be a number: "7" passes, while "7x", "-1" and an empty string are
    // logged and ignored.
    if (ec != std::errc() || end != digit.data() + digit.size() || number < 0) {
        engine::Log::Warning("ATMSimnpleInput \"" + gameObject()->Path() + "\": the key sends \"" + digit +
                             "\", which is no digit");
        return;
    }
    AddNumber(number);
}

void ATMSimnpleInput::Delete() {
    if (_text.empty()) return;
    std::string shorter = _text;
    shorter.pop_back();
    setText(shorter);
    // Digits typed without a limit were never counted.
    if (charCount > 0) --charCount;
}

void ATMSimnpleInput::Clear() {
    setText("");
    charCount = 0;
}
