/*
 * Works out a family's bonus from a zone and three child counts that arrive one by one, and shows
 * it as money with a sound. Scene messages carry text, which the private Text methods convert and
 * pass to the plain setters. Of these, only the third grade setter refreshes the label, so a later
 * change to the zone or another count stays unseen until UpdateBonusValue runs again. Bonus itself
 * only reads the fields.
 */
#include "exercises/HondurasBonusCalculator.h"

#include "exercises/CalculatorAmounts.h"
#include "userdata/NumberText.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cstdint>
#include <string>

TOVRA_REGISTER_TYPE(HondurasBonusCalculator, "HondurasBonusCalculator");

void HondurasBonusCalculator::Register(engine::TypeBuilder<HondurasBonusCalculator>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("bonusLabel", &HondurasBonusCalculator::bonusLabel);
    t.Setting("bonusSFX", &HondurasBonusCalculator::bonusSFX);
    t.Setting("ruralZone", &HondurasBonusCalculator::ruralZone);
    t.Setting("saludKidCount", &HondurasBonusCalculator::saludKidCount);
    t.Setting("firstAndSecondGradeKidCount", &HondurasBonusCalculator::firstAndSecondGradeKidCount);
    t.Setting("thirdGradeKidCount", &HondurasBonusCalculator::thirdGradeKidCount);
    t.Message("UpdateBonusValue", &HondurasBonusCalculator::UpdateBonusValue);
    t.Message("SetRuralZone", &HondurasBonusCalculator::SetRuralZoneText);
    t.Message("SetSaludKidCount", &HondurasBonusCalculator::SetSaludKidCountText);
    t.Message("SetFirstAndSecondGradeKidCount", &HondurasBonusCalculator::SetFirstAndSecondGradeKidCountText);
    t.Message("SetThirdGradeKidCount", &HondurasBonusCalculator::SetThirdGradeKidCountText);
}

// Text other than these three spellings, an empty one included, selects the urban zone.
void HondurasBonusCalculator::SetRuralZoneText(const std::string& value) {
    SetRuralZone(value == "true" || value == "True" || value == "1");
}

void HondurasBonusCalculator::SetSaludKidCountText(const std::string& value) {
    SetSaludKidCount(NumberText::ParseInt(value).value_or(0));
}

void HondurasBonusCalculator::SetFirstAndSecondGradeKidCountText(const std::string& value) {
    SetFirstAndSecondGradeKidCount(NumberText::ParseInt(value).value_or(0));
}

void HondurasBonusCalculator::SetThirdGradeKidCountText(const std::string& value) {
    SetThirdGradeKidCount(NumberText::ParseInt(value).value_or(0));
}

void HondurasBonusCalculator::SetSaludKidCount(int value) {
    saludKidCount = value;
    engine::Log::Info(std::to_string(value));
}

void HondurasBonusCalculator::SetFirstAndSecondGradeKidCount(int value) {
    firstAndSecondGradeKidCount = value;
    engine::Log::Info(std::to_string(value));
}

void HondurasBonusCalculator::SetThirdGradeKidCount(int value) {
    thirdGradeKidCount = value;
    engine::Log::Info(std::to_string(value));
    UpdateBonusValue();
}

int HondurasBonusCalculator::Bonus() const {
    // Wide arithmetic: a count typed far out of range must clamp, not wrap.
    std::int64_t bonus = 0;
    if (ruralZone) {
        // With no child entered the basic amount is not paid either.
        if (saludKidCount == 0 && firstAndSecondGradeKidCount == 0 && thirdGradeKidCount == 0) return 0;
        // One health child and two in third grade give 2040 + 1260 + 2 * 2280 = 7860.
        bonus = BASIC_RURAL + std::int64_t{ruralValues[0]} * saludKidCount +
                std::int64_t{ruralValues[1]} * firstAndSecondGradeKidCount +
                std::int64_t{ruralValues[2]} * thirdGradeKidCount;
    } else {
        // Health children are not looked at in this zone, so a household with only those gets 0
        // and not the basic amount.
        if (firstAndSecondGradeKidCount == 0 && thirdGradeKidCount == 0) return 0;
        // Three children in each of the two groups give 1020 + 3 * 1020 + 3 * 2040 = 10200, which
        // the clamp below cuts to 10000.
        bonus = BASIC_URBANA + std::int64_t{urbanValues[1]} * firstAndSecondGradeKidCount +
                std::int64_t{urbanValues[2]} * thirdGradeKidCount;
    }
    // Negative counts can take the sum below zero, which becomes 0. Clamping before the cast also
    // ensures that the value fits an int.
    return static_cast<int>(std::clamp<std::int64_t>(bonus, 0, kMaxBonus));
}

void HondurasBonusCalculator::UpdateBonusValue() {
    engine::Text* label = bonusLabel.get();
    // These are the same tests as in Bonus, and the two must change together. The result of Bonus
    // alone would not do, since a negative sum also gives 0: that is shown as an amount, while a
    // form without children blanks the label and stays silent.
    const bool none = ruralZone
                          ? saludKidCount == 0 && firstAndSecondGradeKidCount == 0 && thirdGradeKidCount == 0
                          : firstAndSecondGradeKidCount == 0 && thirdGradeKidCount == 0;
    engine::Log::Info(ruralZone ? "Rual" : "Urbana");
    if (none) {
        if (label) label->text.clear();
        return;
    }
    if (ruralZone)
        engine::Log::Info(std::to_string(saludKidCount) + " " + std::to_string(firstAndSecondGradeKidCount) +
                          " " + std::to_string(thirdGradeKidCount));
    if (label) label->text = CalculatorAmounts::FormatAsMoney(std::to_string(Bonus()));
    // The label is updated even while the object is inactive; only the sound depends on it being
    // active.
    if (gameObject()->activeInHierarchy()) StartRoutine(bonusSFX.CueIn(cachedAudio()), "bonusSFX");
}
