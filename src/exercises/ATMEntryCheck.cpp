/*
 * Judges a keypad entry when the "Check" message arrives and sends the outcome on. IsRight tests
 * the raw digit count first and the number second. A wrong entry is cleared and answered with a
 * sound, so the learner can try again. A right one latches done_, is stored in the current
 * screen's topic and then releases the messages.
 */
#include "exercises/ATMEntryCheck.h"

#include "exercises/ATMSimnpleInput.h"
#include "screens/Screen.h"
#include "userdata/LessonTopic.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

TOVRA_REGISTER_TYPE(ATMEntryCheck, "ATMEntryCheck");

void ATMEntryCheck::Register(engine::TypeBuilder<ATMEntryCheck>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("field", &ATMEntryCheck::field);
    t.Setting("expected", &ATMEntryCheck::expected);
    t.Setting("length", &ATMEntryCheck::length);
    t.Setting("wrongSFX", &ATMEntryCheck::wrongSFX);
    t.Setting("rightMessages", &ATMEntryCheck::rightMessages);
    t.Setting("key", &ATMEntryCheck::key);
    t.Setting("keepLengthOnly", &ATMEntryCheck::keepLengthOnly);
    t.Message("Check", &ATMEntryCheck::Check);
    t.Message("Stop", &ATMEntryCheck::Stop);
}

namespace {

// "0050" becomes "50" and "000" becomes "0", so a typed zero still differs from an empty entry,
// which stays empty.
std::string WithoutLeadingZeros(const std::string& digits) {
    const auto first = digits.find_first_not_of('0');
    return first == std::string::npos ? (digits.empty() ? "" : "0") : digits.substr(first);
}

} // namespace

// The length counts leading zeros although the comparison ignores them: with length 4 and expected
// "50", "0050" is right and "50" is wrong. With expected empty, the digit count alone decides.
bool ATMEntryCheck::IsRight(const std::string& entry) const {
    if (entry.empty()) return false;
    if (length > 0 && entry.size() != static_cast<std::size_t>(length)) return false;
    return expected.empty() || WithoutLeadingZeros(entry) == WithoutLeadingZeros(expected);
}

void ATMEntryCheck::Check() {
    if (done_) return;
    ATMSimnpleInput* input = field.get();
    if (!input) {
        engine::Log::Error("ATMEntryCheck \"" + gameObject()->Path() + "\" has no keypad field");
        return;
    }
    const std::string& entry = input->text();
    if (!IsRight(entry)) {
        input->Clear();
        StartRoutine(wrongSFX.CueIn(cachedAudio()));
        return;
    }
    // Set before the messages go out, so a "Check" that arrives while they are being sent returns
    // at once.
    done_ = true;
    if (!key.empty()) {
        if (auto* screen = Tovra::Framework::Screen::current())
            screen->lessonTopic().SetValueForKey(key, keepLengthOnly ? std::to_string(entry.size()) : entry);
        else
            engine::Log::Warning("ATMEntryCheck \"" + gameObject()->Path() + "\": no lesson screen keeps \"" +
                                 key + "\"");
    }
    for (const Message& m : rightMessages)
        m.Send();
}

// Leaves done_ and the typed entry alone, so a check already passed stays passed.
void ATMEntryCheck::Stop() {
    if (auto* source = cachedAudio()) source->Stop();
    StopAllRoutines();
}
