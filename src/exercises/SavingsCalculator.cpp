/*
 * Turns a typed price and a typed length of time into savings rates per day, week, month and year.
 * DisplayValues drives the work: it parses both texts, converts the time to days, has
 * CalculateValues fill the cents and their decimal twins, and writes the labels from the cents.
 * The SetXUnits messages only change the unit, so the labels follow at the next DisplayValues.
 */
#include "exercises/SavingsCalculator.h"

#include "exercises/CalculatorAmounts.h"
#include "textentry/TextWithPlaceHolder.h"
#include "userdata/NumberText.h"

#include "engine/ui/Text.h"

#include <string>

namespace Tovra::Framework {

TOVRA_REGISTER_TYPE(SavingsCalculator, "Tovra.Framework.SavingsCalculator");

void SavingsCalculator::Register(engine::TypeBuilder<SavingsCalculator>& t) {
    t.Base<engine::Component>();
    t.Setting("costText", &SavingsCalculator::costText);
    t.Setting("timeUnitsText", &SavingsCalculator::timeUnitsText);
    t.Setting("dailyResultText", &SavingsCalculator::dailyResultText);
    t.Setting("weeklyResultText", &SavingsCalculator::weeklyResultText);
    t.Setting("monthlyReultText", &SavingsCalculator::monthlyReultText);
    t.Setting("yearlyResultText", &SavingsCalculator::yearlyResultText);
    t.Setting("timeUnitType", &SavingsCalculator::timeUnitType);
    t.Message("SetDailyUnits", &SavingsCalculator::SetDailyUnits);
    t.Message("SetWeeklyUnits", &SavingsCalculator::SetWeeklyUnits);
    t.Message("SetMonthlyUnits", &SavingsCalculator::SetMonthlyUnits);
    t.Message("SetYearlyUnits", &SavingsCalculator::SetYearlyUnits);
    t.Message("ParseInputValues", &SavingsCalculator::ParseInputValues);
    t.Message("DisplayValues", &SavingsCalculator::DisplayValues);
}

void SavingsCalculator::ParseInputValues() {
    const TextWithPlaceHolder* price = costText.get();
    const engine::Text* time = timeUnitsText.get();
    // An unset text reference and text that does not parse both end as 0; a time of 0 then blanks
    // the labels in DisplayValues.
    cost = price ? NumberText::ParseInt(price->text()).value_or(0) : 0;
    timeUnits = time ? NumberText::ParseInt(time->text).value_or(0) : 0;
}

void SavingsCalculator::CalculateValues(float cost, float days) {
    // The yearly rate is worked out in single precision: with a month of 30.4167 days it comes out
    // a little under the price, which the rounding to cents below evens out.
    const float yearly = cost / days * 365.0f;
    // Each rate starts from the unrounded yearly figure, so the rounding of one does not leak into
    // another. A price of 1200 over 3 months is 91.2501 days and about 4799.995 a year: 479999
    // cents yearly, 40000 monthly, 9231 weekly and 1315 daily.
    yearlyCents = CalculatorAmounts::RoundToCents(static_cast<double>(yearly));
    monthlyCents = CalculatorAmounts::RoundToCents(static_cast<double>(yearly) / 12.0);
    weeklyCents = CalculatorAmounts::RoundToCents(static_cast<double>(yearly) / 52.0);
    dailyCents = CalculatorAmounts::RoundToCents(static_cast<double>(yearly) / 365.0);
    yearlyResultVal = static_cast<double>(yearlyCents) / 100.0;
    monthlyResultVal = static_cast<double>(monthlyCents) / 100.0;
    weeklyResultVal = static_cast<double>(weeklyCents) / 100.0;
    dailyResultVal = static_cast<double>(dailyCents) / 100.0;
}

void SavingsCalculator::DisplayValues() {
    ParseInputValues();
    auto show = [](const engine::Ref<engine::Text>& label, const std::string& text) {
        if (engine::Text* l = label.get()) l->text = text;
    };
    // Rounding up works on whole cents, after the tiny float error is gone: 40000 cents show as
    // 400 and not 401, while 1315 cents show as 14.
    auto money = [](std::int64_t cents) {
        return CalculatorAmounts::FormatAsMoney(std::to_string(CalculatorAmounts::CeilToWhole(cents)));
    };
    // Calculating with a price of 0 over one day sets the stored results to zero, so those of an
    // earlier input do not linger behind the blank labels.
    if (timeUnits < 1) {
        // No time to save in gives no rate worth showing (and no division by zero).
        CalculateValues(0, 1);
        for (const auto* label : {&dailyResultText, &weeklyResultText, &monthlyReultText, &yearlyResultText})
            show(*label, "");
        return;
    }
    const int unit = static_cast<int>(timeUnitType);
    // The unit is a registered setting and may hold a number outside the enum; such a number
    // counts as days instead of indexing past the table. Two weeks give 2 * 7 = 14 days.
    const float days = static_cast<float>(timeUnits) * kDaysPerUnit[unit >= 0 && unit <= 3 ? unit : 0];
    CalculateValues(static_cast<float>(cost), days);
    show(dailyResultText, money(dailyCents));
    // A rate is shown only when its period is no longer than the chosen unit: Weeks (1) shows the
    // daily and weekly rates and blanks the other two.
    show(weeklyResultText, unit >= 1 ? money(weeklyCents) : "");
    show(monthlyReultText, unit >= 2 ? money(monthlyCents) : "");
    show(yearlyResultText, unit >= 3 ? money(yearlyCents) : "");
}

} // namespace Tovra::Framework
