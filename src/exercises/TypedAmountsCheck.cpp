/*
 * Compares each typed amount with the entry of `amounts` at the same index, both parsed to cents.
 * Check makes one pass over the fields and then either plays the help, waits silently for fields
 * still empty, or finishes for good. `checking_` covers the pass and `done_` everything after
 * success.
 */
#include "exercises/TypedAmountsCheck.h"

#include "exercises/CalculatorAmounts.h"
#include "textentry/TextWithPlaceHolder.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

TOVRA_REGISTER_TYPE(TypedAmountsCheck, "TypedAmountsCheck");

using Tovra::Framework::TextWithPlaceHolder;

void TypedAmountsCheck::Register(engine::TypeBuilder<TypedAmountsCheck>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("fields", &TypedAmountsCheck::fields);
    t.Setting("amounts", &TypedAmountsCheck::amounts);
    t.Setting("wrongSFX", &TypedAmountsCheck::wrongSFX);
    t.Setting("rightMessages", &TypedAmountsCheck::rightMessages);
    t.Message("Check", &TypedAmountsCheck::Check);
    t.Message("Stop", &TypedAmountsCheck::Stop);
}

void TypedAmountsCheck::Check() {
    if (done_ || checking_) return;
    checking_ = true;
    bool all = true, wrong = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        TextWithPlaceHolder* field = fields[i].get();
        if (!field) continue;
        if (field->text().empty()) {
            all = false;
            continue;
        }
        // Compared as parsed values, not as text, so two spellings that parse to the same number
        // of cents match.
        const auto typed = CalculatorAmounts::ParseCents(field->text());
        const std::string asked = i < amounts.size() ? amounts[i] : std::string();
        // With no amount asked, or none at this index, the typed value is its own expectation:
        // text that parses passes, and text that does not is still wrong.
        const auto expected = asked.empty() ? typed : CalculatorAmounts::ParseCents(asked);
        if (!expected && !asked.empty())
            engine::Log::Warning("TypedAmountsCheck on '" + gameObject()->Path() + "' asks for \"" + asked +
                                 "\", which is no amount");
        if (typed && expected && *typed == *expected) continue;
        all = false;
        wrong = true;
        field->SetText("");
    }
    checking_ = false;
    if (wrong) {
        StartRoutine(wrongSFX.CueIn(cachedAudio()));
        return;
    }
    if (!all) return;
    // Set before the messages go, so a "Check" one of them causes returns at the top.
    done_ = true;
    for (const Message& m : rightMessages)
        m.Send();
}

void TypedAmountsCheck::Stop() {
    if (auto* source = cachedAudio()) source->Stop();
    StopAllRoutines();
}
