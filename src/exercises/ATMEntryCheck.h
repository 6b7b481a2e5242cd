#pragma once

#include "audio/EnhancedAudioClip.h"
#include "audio/OptimizedGameObject.h"
#include "messages/Message.h"

#include <string>
#include <vector>

class ATMSimnpleInput;

// Checks what a learner typed on a teller machine's keypad against what the lesson screen asks for:
// an entry of `length` digits (a PIN) and, when `expected` is set, that very number (the amount the
// story needs; leading zeros do not count). "Check" either sends `rightMessages`, once, keeping the
// entry under `key` in the current screen's topic, or empties the field and plays `wrongSFX`.
// A PIN is a secret even in a lesson: with `keepLengthOnly` only how many digits were typed is
// kept, never the digits.
class ATMEntryCheck : public OptimizedGameObject {
public:
    engine::Ref<ATMSimnpleInput> field;
    std::string expected;
    // Digits the entry must have; 0 or less: any number of them.
    int length = 0;
    EnhancedAudioClip wrongSFX;
    std::vector<Message> rightMessages;
    std::string key;
    bool keepLengthOnly = false;

    void Check();
    // Silences its sound: another voice of the screen began.
    void Stop();
    bool done() const { return done_; }

    static void Register(engine::TypeBuilder<ATMEntryCheck>& t);

private:
    bool IsRight(const std::string& entry) const;

    bool done_ = false;
};
