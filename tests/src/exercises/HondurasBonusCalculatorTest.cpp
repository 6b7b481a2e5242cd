/*
 * Checks the bonus calculator from entered counts to label, sound and log. The tests enter a zone
 * and three counts, either through direct calls or as text messages, and read the label once the
 * third-grade count is in. Expected amounts go through the app's own money format, so the cases
 * hold plain numbers.
 */
#include "CalculatorFixture.h"

#include "exercises/HondurasBonusCalculator.h"

#include "engine/core/Log.h"
#include "engine/core/Messages.h"

#include <climits>

namespace {

struct BonusTest : CalculatorFixture {
    HondurasBonusCalculator* calc = nullptr;
    engine::Text* label = nullptr;

    void SetUp() override {
        // The base SetUp has to run first: it creates the canvas that Label attaches to and the
        // settings that Money uses.
        CalculatorFixture::SetUp();
        label = Label("Bono", "antes");
        calc = h.Create("Calculadora")->AddComponent<HondurasBonusCalculator>();
        calc->bonusLabel = engine::Ref<engine::Text>(label);
    }
    // The form's order: zone, then the counts, the third grade last.
    void Enter(bool rural, int salud, int firstAndSecond, int third) {
        calc->SetRuralZone(rural);
        calc->SetSaludKidCount(salud);
        calc->SetFirstAndSecondGradeKidCount(firstAndSecond);
        calc->SetThirdGradeKidCount(third);
    }
};

} // namespace

// An empty string expects a blank label, which is not the same as a bonus of 0: no counted
// children gives a blank, while -5 children gives a total held at 0 and shown as money. In the
// country, one third-grade child on top of one health child lifts 3300 to 5580.
TEST_F(BonusTest, TheBonusFollowsTheZoneAndTheChildrenAndStopsAtTenThousand) {
    struct Case {
        bool rural;
        int salud, firstAndSecond, third;
        std::string shown;
    } cases[] = {
        {true, 1, 0, 1, "5580"},  {true, 0, 0, 3, "8880"},
        {true, 2, 2, 2, "10000"}, // 10320 before the limit
        {true, 1, 0, 0, "3300"},  {true, 0, 0, 0, ""},
        {false, 0, 2, 0, "3060"}, {false, 5, 0, 1, "3060"}, // health children count for nothing in town
        {false, 3, 0, 0, ""},     {false, 0, INT_MAX, INT_MAX, "10000"}, // clamps rather than wraps
        {false, 0, -5, 0, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rural) + " " + std::to_string(c.salud) + " " +
                     std::to_string(c.firstAndSecond) + " " + std::to_string(c.third));
        // Puts the marker back so that a label left unwritten cannot pass on the previous case's
        // amount, as with the two cases that both show 3060.
        label->text = "antes";
        Enter(c.rural, c.salud, c.firstAndSecond, c.third);
        EXPECT_EQ(label->text, Money(c.shown));
    }
}

TEST_F(BonusTest, ASoundOnlyWithABonusAndTheCountsAndZoneInTheLog) {
    engine::Log::ClearCapture();
    // The current clip is static and may be left over from an earlier test, which would hide
    // whether this entry played one.
    EnhancedAudioClip::current.reset();
    Enter(false, 2, 0, 0);
    EXPECT_FALSE(EnhancedAudioClip::current) << "an empty label plays nothing";
    EXPECT_TRUE(h.LogContains("Urbana"));
    EXPECT_FALSE(h.LogContains("Rual"));

    engine::Log::ClearCapture();
    Enter(true, 1, 4, 2);
    ASSERT_TRUE(EnhancedAudioClip::current);
    EXPECT_TRUE(EnhancedAudioClip::current->IsSameClip(calc->bonusSFX));
    EXPECT_TRUE(h.LogContains("Rual"));
    EXPECT_TRUE(h.LogContains("1 4 2"));
    EXPECT_EQ(label->text, Money("10000"));
}

TEST_F(BonusTest, SceneActionsSetTheZoneAndTheCountsFromTheirTextArguments) {
    auto send = [&](const char* name, const std::string& argument) {
        EXPECT_TRUE(engine::SendMessage(calc->gameObject(), name, argument, engine::Receiver::Required));
    };
    send("SetRuralZone", "true");
    send("SetSaludKidCount", "1");
    // Text that is no number counts as 0, so the amount below equals that of the case with 1, 0
    // and 1 children.
    send("SetFirstAndSecondGradeKidCount", "dos");
    send("SetThirdGradeKidCount", "1");
    EXPECT_TRUE(calc->ruralZone);
    EXPECT_EQ(calc->firstAndSecondGradeKidCount, 0) << "not a whole number";
    EXPECT_EQ(label->text, Money("5580"));
    // The health count of 1 is still stored from above; the label goes blank because that count
    // does not matter in town.
    send("SetRuralZone", "false");
    send("SetThirdGradeKidCount", "0");
    EXPECT_EQ(label->text, "");
}
