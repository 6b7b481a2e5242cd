/*
 * Checks how a family's bonus becomes a spoken clip, a value kept in the lesson topic and, when it
 * equals a set goal, praise. The fixture ties a calculator to a voice component on a separate
 * object; tests fill in the family on the calculator, then reach the voice by named message.
 * Results are read back from three places: the shared current clip, the topic's "bono" entry and
 * the praise object's active state. Since the current clip is static, it is cleared before each
 * message.
 */
#include "CalculatorFixture.h"

#include "exercises/HondurasBonusCalculator.h"
#include "exercises/SpokenBonus.h"
#include "userdata/LessonTopic.h"

#include "engine/core/Log.h"
#include "engine/core/Messages.h"

namespace {

struct SpokenBonusTest : CalculatorFixture {
    HondurasBonusCalculator* calc = nullptr;
    SpokenBonus* voice = nullptr;
    engine::SceneObject* praise = nullptr;

    void SetUp() override {
        CalculatorFixture::SetUp();
        calc = h.Create("Calculadora", canvas)->AddComponent<HondurasBonusCalculator>();
        voice = h.Create("Voz", canvas)->AddComponent<SpokenBonus>();
        voice->calculator = engine::Ref<HondurasBonusCalculator>(calc);
        voice->key = "bono";
        // Amounts and clips pair by index: 3300 goes with clips[0], 5580 with clips[1].
        voice->amounts = {3300, 5580};
        voice->clips = {EnhancedAudioClip(), EnhancedAudioClip()};
        praise = h.Create("Elogio", canvas);
        // Starts hidden, so an active praise object can only mean that the goal messages were
        // sent.
        praise->SetActive(false);
        Message shown;
        shown.target = engine::Ref<engine::SceneObject>(praise);
        shown.activation = EActivation::Activate;
        voice->goalMessages = {shown};
    }
    // The family as the learner chose it, then the bonus said.
    void Say(bool rural, int salud, int school, int high) {
        // All four inputs are set on every call, so no case inherits a count from the family
        // before it.
        calc->SetRuralZone(rural);
        calc->SetSaludKidCount(salud);
        calc->SetFirstAndSecondGradeKidCount(school);
        calc->SetThirdGradeKidCount(high);
        // Without this, a clip left by an earlier call could pass for the answer to this one.
        EnhancedAudioClip::current.reset();
        EXPECT_TRUE(engine::SendMessage(voice->gameObject(), "Say", engine::Receiver::Required));
    }
    std::string Kept() { return screen->lessonTopic().GetStringForkey("bono", ""); }
};

} // namespace

TEST_F(SpokenBonusTest, EachBonusIsSaidWithItsOwnClipAndKeptInTheTopic) {
    struct Case {
        bool rural;
        int salud, school, high;
        // Points into the voice's own clips, so that vector must not be resized while the table is
        // in use.
        const EnhancedAudioClip* said;
        std::string kept;
    } cases[] = {
        {true, 1, 0, 0, &voice->clips[0], "3300"},
        {true, 1, 0, 1, &voice->clips[1], "5580"},
        {false, 2, 0, 0, &voice->noBonusSFX, "0"}, // in town the small children alone bring nothing
        {true, 0, 0, 0, &voice->noBonusSFX, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.salud) + " " + std::to_string(c.school) + " " + std::to_string(c.high));
        Say(c.rural, c.salud, c.school, c.high);
        // Stops the test here when nothing was said, as the next line dereferences the clip.
        ASSERT_TRUE(EnhancedAudioClip::current);
        EXPECT_TRUE(EnhancedAudioClip::current->IsSameClip(*c.said));
        EXPECT_EQ(Kept(), c.kept);
    }
    EXPECT_FALSE(praise->activeSelf()) << "no goal was set";
}

TEST_F(SpokenBonusTest, TheAnswerAskedForSendsThePraiseInPlaceOfItsClip) {
    voice->goal = 5580;
    // This family gets 3300, which misses the goal; the extra child in the next call brings it to
    // 5580.
    Say(true, 1, 0, 0);
    EXPECT_FALSE(praise->activeSelf());
    Say(true, 1, 0, 1);
    EXPECT_TRUE(praise->activeSelf());
    EXPECT_FALSE(EnhancedAudioClip::current) << "the praise speaks, not the amount's clip";
    EXPECT_EQ(Kept(), "5580");
}

TEST_F(SpokenBonusTest, AnAmountWithoutAClipIsKeptButNotSaid) {
    // Drops earlier log lines, so the match below must come from this call.
    engine::Log::ClearCapture();
    Say(false, 0, 2, 0); // 3060: no clip was made for it
    EXPECT_FALSE(EnhancedAudioClip::current);
    EXPECT_EQ(Kept(), "3060");
    EXPECT_TRUE(h.LogContains("no clip for 3060"));
}

// A learner's own family may have no child that counts: once every choice was made on the screen,
// no bonus is an answer of its own, not the help to go on choosing. What the topic kept from an
// earlier visit is no choice made now.
TEST_F(SpokenBonusTest, NoBonusOnceEveryChoiceIsMadeSaysSoInPlaceOfTheHelp) {
    voice->choiceKeys = {"zona", "salud", "escuela", "colegio"};
    auto& topic = screen->lessonTopic();
    for (const char* k : {"zona", "salud", "escuela", "colegio"})
        topic.SetValueForKey(k, "0");
    auto choose = [&](const char* k) {
        EnhancedAudioClip::current.reset();
        EXPECT_TRUE(
            engine::SendMessage(voice->gameObject(), "Chose", std::string(k), engine::Receiver::Required));
    };
    // The family stays at a bonus of 0 through all four choices, so only the count of choices made
    // can change the clip.
    calc->SetRuralZone(false);
    calc->SetSaludKidCount(2);
    for (const char* k : {"zona", "salud", "escuela"}) {
        choose(k);
        ASSERT_TRUE(EnhancedAudioClip::current);
        EXPECT_TRUE(EnhancedAudioClip::current->IsSameClip(voice->noBonusSFX))
            << "still to answer after " << k;
    }
    choose("colegio");
    ASSERT_TRUE(EnhancedAudioClip::current);
    EXPECT_TRUE(EnhancedAudioClip::current->IsSameClip(voice->noBonusChosenSFX));
    EXPECT_EQ(Kept(), "0");

    // All four choices still stand as made here, yet a bonus of 3300 brings back its own clip.
    Say(true, 1, 0, 0);
    ASSERT_TRUE(EnhancedAudioClip::current);
    EXPECT_TRUE(EnhancedAudioClip::current->IsSameClip(voice->clips[0])) << "a bonus is said as before";
}
