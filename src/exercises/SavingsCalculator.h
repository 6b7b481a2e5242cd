#pragma once

#include "engine/core/Component.h"
#include "engine/ui/EnumNames.h"

#include <cstdint>

namespace engine {
class Text;
}

namespace Tovra::Framework {

class TextWithPlaceHolder;

// How much to put aside per day, week, month and year to pay a typed price within a typed time.
class SavingsCalculator : public engine::Component {
public:
    enum class ETimeUnitType : int { Days = 0, Weeks = 1, Months = 2, Years = 3 };

    // The unit lengths in days, in single precision as the rates are worked out.
    static constexpr float kDaysPerUnit[] = {1.0f, 7.0f, 30.4167f, 365.0f};

    engine::Ref<TextWithPlaceHolder> costText;
    engine::Ref<engine::Text> timeUnitsText;
    engine::Ref<engine::Text> dailyResultText;
    engine::Ref<engine::Text> weeklyResultText;
    engine::Ref<engine::Text> monthlyReultText;
    engine::Ref<engine::Text> yearlyResultText;

    double dailyResultVal = 0;
    double weeklyResultVal = 0;
    double monthlyResultVal = 0;
    double yearlyResultVal = 0;
    int cost = 0;
    ETimeUnitType timeUnitType = ETimeUnitType::Days;
    int timeUnits = 0;

    void SetDailyUnits() { timeUnitType = ETimeUnitType::Days; }
    void SetWeeklyUnits() { timeUnitType = ETimeUnitType::Weeks; }
    void SetMonthlyUnits() { timeUnitType = ETimeUnitType::Months; }
    void SetYearlyUnits() { timeUnitType = ETimeUnitType::Years; }

    // Reads the raw typed price and the typed number of units; what is not a whole number is 0.
    void ParseInputValues();
    // The four rates, each rounded to 2 decimals, half away from zero.
    void CalculateValues(float cost, float days);
    // Parses, calculates and shows each rate as money rounded up to whole lempiras, blanking the
    // rates longer than the chosen unit. A time under one unit blanks them all.
    void DisplayValues();

    static void Register(engine::TypeBuilder<SavingsCalculator>& t);

private:
    // The rates as whole cents, kept exact for the display.
    std::int64_t dailyCents = 0, weeklyCents = 0, monthlyCents = 0, yearlyCents = 0;
};

} // namespace Tovra::Framework

namespace engine {
TOVRA_UI_ENUM_NAMES(::Tovra::Framework::SavingsCalculator::ETimeUnitType, {"Days", 0}, {"Weeks", 1},
                    {"Months", 2}, {"Years", 3});
} // namespace engine
