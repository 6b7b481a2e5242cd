/*
 * Adds the amounts of a list of text fields in whole cents and puts the total in two places: as
 * money in a label, and as plain decimal text under a key in the current screen's topic. Start
 * keeps the label's first text for Reset, which leaves the fields and the stored sum alone.
 */
#include "exercises/ButtonEffectSumTextFields.h"

#include "exercises/CalculatorAmounts.h"
#include "screens/Screen.h"
#include "textentry/TextWithPlaceHolder.h"
#include "userdata/LessonTopic.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

#include <cstdint>

namespace Tovra::Framework {

TOVRA_REGISTER_TYPE(ButtonEffectSumTextFields, "Tovra.Framework.ButtonEffectSumTextFields");

void ButtonEffectSumTextFields::Register(engine::TypeBuilder<ButtonEffectSumTextFields>& t) {
    t.Base<engine::Component>();
    t.Setting("textFields", &ButtonEffectSumTextFields::textFields);
    t.Setting("resultLabel", &ButtonEffectSumTextFields::resultLabel);
    t.Setting("resultKey", &ButtonEffectSumTextFields::resultKey);
    t.Message("SumTextFields", &ButtonEffectSumTextFields::SumTextFields);
    t.Message("Reset", &ButtonEffectSumTextFields::Reset);
}

// Until this has run the backup is empty, and Reset would blank the label.
void ButtonEffectSumTextFields::Start() {
    if (engine::Text* label = resultLabel.get()) resultLabelTextBackup = label->text;
}

void ButtonEffectSumTextFields::SumTextFields() {
    std::int64_t sum = 0;
    for (const auto& ref : textFields) {
        TextWithPlaceHolder* field = ref.get();
        if (!field) continue;
        // The zero is written into the field itself and stays there even when a later field stops
        // the sum.
        if (field->text().empty()) field->SetText("0");
        auto cents = CalculatorAmounts::ParseCents(field->text());
        if (!cents) {
            engine::Log::Warning("ButtonEffectSumTextFields: '" + field->gameObject()->name +
                                 "' holds no amount; nothing summed.");
            return;
        }
        sum += *cents;
    }
    // Fields of 0.10 and 0.20 add up as 10 + 20 = 30 cents, which becomes "0.3" where the decimal
    // separator is a point.
    const std::string text = CalculatorAmounts::ToText(sum);
    if (engine::Text* label = resultLabel.get()) label->text = CalculatorAmounts::FormatAsMoney(text);
    if (Screen* screen = Screen::current()) screen->lessonTopic().SetValueForKey(resultKey, text);
}

void ButtonEffectSumTextFields::Reset() {
    if (engine::Text* label = resultLabel.get()) label->text = resultLabelTextBackup;
}

} // namespace Tovra::Framework
