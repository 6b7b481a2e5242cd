#pragma once

#include "audio/EnhancedAudioClip.h"
#include "audio/OptimizedGameObject.h"

#include <string>

namespace engine {
class Text;
}

// The keypad entry of the teller machine: an amount or a PIN typed digit by digit from the scene's
// keypad buttons, shown in a label (as stars for a PIN).
class ATMSimnpleInput : public OptimizedGameObject {
public:
    engine::Ref<engine::Text> phoneNumberText;
    // Most digits accepted; 0 or less: no limit.
    int maxChars = 0;
    // The "full" sound also plays at the first digit.
    bool MaxCharsNotNeeded = false;
    EnhancedAudioClip maxCharsReachedSFX;
    bool isPassword = false;
    // Digits entered while a limit applies.
    int charCount = 0;

    const std::string& text() const { return _text; }
    void setText(const std::string& value);

    void AddNumber(int number);
    void Delete();
    void Clear();
    // One "*" per character of s.
    std::string GetPassword(const std::string& s) const;

    static void Register(engine::TypeBuilder<ATMSimnpleInput>& t);

private:
    // The keypad buttons' click actions carry their digit as text.
    void AddNumberAction(const std::string& digit);

    std::string _text;
};
