/*
 * Checks the savings calculator, which turns a price and a time to save into daily, weekly,
 * monthly and yearly rates. Most cases go through the texts and DisplayValues, where rates are
 * rounded up to whole amounts and those for periods longer than the chosen unit are blank. The
 * last test calls CalculateValues with a cost and a number of days, to see the rates in cents
 * before that rounding up.
 */
#include "CalculatorFixture.h"

#include "exercises/SavingsCalculator.h"
#include "textentry/TextWithPlaceHolder.h"

#include "engine/core/Messages.h"

using namespace Tovra::Framework;
using Unit = SavingsCalculator::ETimeUnitType;

namespace {

struct SavingsTest : CalculatorFixture {
    SavingsCalculator* calc = nullptr;
    TextWithPlaceHolder* price = nullptr;
    engine::Text *time = nullptr, *daily = nullptr, *weekly = nullptr, *monthly = nullptr, *yearly = nullptr;

    void SetUp() override {
        CalculatorFixture::SetUp();
        auto* priceObj = h.Create("Precio", canvas);
        // The price is displayed in this Text, while the placeholder component beside it keeps
        // what was typed.
        priceObj->AddComponent<engine::Text>();
        price = priceObj->AddComponent<TextWithPlaceHolder>();
        price->formatAsMoney = true;
        time = Label("Tiempo");
        daily = Label("PorDia", "antes");
        weekly = Label("PorSemana", "antes");
        monthly = Label("PorMes", "antes");
        yearly = Label("PorAnio", "antes");
        calc = h.Create("Ahorro")->AddComponent<SavingsCalculator>();
        calc->costText = engine::Ref<TextWithPlaceHolder>(price);
        calc->timeUnitsText = engine::Ref<engine::Text>(time);
        calc->dailyResultText = engine::Ref<engine::Text>(daily);
        calc->weeklyResultText = engine::Ref<engine::Text>(weekly);
        calc->monthlyReultText = engine::Ref<engine::Text>(monthly);
        calc->yearlyResultText = engine::Ref<engine::Text>(yearly);
    }
};

} // namespace

// The weekly rate is a fifty-second of the yearly one, not seven daily rates. For 1000 in 10
// weeks, 70 days give 5214.29 a year; divided by 52 that is 100.27, shown as 101, where seven
// days' worth would be exactly 100. A price that is empty or no number counts as 0 and still shows
// zero rates, whereas a time that is not a positive whole number blanks all four labels.
TEST_F(SavingsTest, ShowsEachRateRoundedUpAndBlanksTheRatesLongerThanTheUnit) {
    struct Case {
        std::string price, time;
        Unit unit;
        std::string daily, weekly, monthly, yearly;
    } cases[] = {
        {"1000", "10", Unit::Weeks, "15", "101", "", ""},
        {"3650", "1", Unit::Years, "10", "71", "305", "3650"},
        // A month of 30.4167 days makes the yearly rate 1199.9987: rounded to cents first, the
        // monthly rate is exactly 100, not 101.
        {"1200", "12", Unit::Months, "4", "24", "100", ""},
        {"70", "7", Unit::Days, "10", "", "", ""},
        {"", "3", Unit::Years, "0", "0", "0", "0"},
        {"mil", "3", Unit::Weeks, "0", "0", "", ""},
        // No time to save in: no rate at all, and no division by zero.
        {"500", "0", Unit::Weeks, "", "", "", ""},
        {"500", "", Unit::Years, "", "", "", ""},
        {"500", "1.5", Unit::Days, "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price + " in " + c.time + " units " + std::to_string(static_cast<int>(c.unit)));
        price->SetText(c.price);
        time->text = c.time;
        calc->timeUnitType = c.unit;
        calc->DisplayValues();
        EXPECT_EQ(daily->text, Money(c.daily));
        EXPECT_EQ(weekly->text, Money(c.weekly));
        EXPECT_EQ(monthly->text, Money(c.monthly));
        EXPECT_EQ(yearly->text, Money(c.yearly));
    }
}

TEST_F(SavingsTest, ReadsTheRawPriceNotItsMoneyDisplayAndTheUnitButtonsPickTheUnit) {
    price->SetText("2400");
    ASSERT_NE(price->GetComponent<engine::Text>()->text, "2400") << "the price is shown as money";
    time->text = "2";
    // Sent by name, as a button would do it; Required demands that the calculator has a handler
    // for it.
    engine::SendMessage(calc->gameObject(), "SetYearlyUnits", engine::Receiver::Required);
    calc->DisplayValues();
    EXPECT_EQ(calc->cost, 2400);
    EXPECT_EQ(calc->timeUnits, 2);
    // 2400 over 2 years is 1200 a year and 100 a month.
    EXPECT_EQ(yearly->text, Money("1200"));
    EXPECT_EQ(monthly->text, Money("100"));
    engine::SendMessage(calc->gameObject(), "SetDailyUnits", engine::Receiver::Required);
    calc->DisplayValues();
    // The same 2 now means days, so 2400 makes 1200 a day, and the yearly label filled just before
    // must be emptied.
    EXPECT_EQ(daily->text, Money("1200"));
    EXPECT_EQ(yearly->text, "");
}

TEST_F(SavingsTest, TheRatesKeepTwoDecimalsRoundedHalfAwayFromZero) {
    // Twelve months come to about 365.0004 days, so the yearly rate is just under 1200 until it is
    // rounded to cents. The comparisons are near exact, so the stored values themselves must be
    // rounded, not only the labels.
    calc->CalculateValues(1200, 12 * 30.4167f);
    EXPECT_DOUBLE_EQ(calc->yearlyResultVal, 1200.0);
    EXPECT_DOUBLE_EQ(calc->monthlyResultVal, 100.0);
    EXPECT_DOUBLE_EQ(calc->weeklyResultVal, 23.08);
    EXPECT_DOUBLE_EQ(calc->dailyResultVal, 3.29);
    // 1 a year is 0.0833… a month and 0.0027… a day: a half cent or more goes up, less goes to 0.
    calc->CalculateValues(1, 365);
    EXPECT_DOUBLE_EQ(calc->monthlyResultVal, 0.08);
    EXPECT_DOUBLE_EQ(calc->dailyResultVal, 0.0);
    // -1000 over 70 days is -5214.29 a year, and a fifty-second of that is -100.2747.
    calc->CalculateValues(-1000, 70);
    EXPECT_DOUBLE_EQ(calc->weeklyResultVal, -100.27) << "away from zero below zero too";
}
