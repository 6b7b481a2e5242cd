// The piggy bank filled up to an amount, and the check of amounts a learner typed.
#include "ExercisesFixture.h"

#include "core/TovraApp.h"
#include "core/TovraSettings.h"
#include "exercises/AmountDropTarget.h"
#include "exercises/TypedAmountsCheck.h"
#include "textentry/TextWithPlaceHolder.h"

#include "engine/core/Messages.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

using namespace Test::Exercises;
using Tovra::Framework::TextWithPlaceHolder;

namespace {

// A draggable piece of money, 80 by 60, in a common row at y 700; callers vary just the name and
// the x position.
std::string Piece(const std::string& name, float x) {
    return Element(
        name, x, 700, 80, 60,
        R"({"type": "engine.ui.Image"}, {"type": "engine.ui.CanvasGroup"}, {"type": "DraggeableItem"})", "",
        name);
}

// The probe logs the messages it gets, and Count reads them back as "Probe:" and the message name.
const char* kProbe = R"({"name": "Probe", "components": [{"type": "Test.Exercises.Probe"}]})";

// With no app manager in the test scene, money is formatted by the shipped settings.
std::string Money(const std::string& amount) {
    return Tovra::Framework::Managers::TovraApp::LoadedSettings()->FormatAsMoney(amount);
}

} // namespace

// 150 to save with 500, 100, 50 and 20: the 500 is too much, 100 and 50 make it, and the full bank
// takes nothing more.
TEST_F(ExercisesTest, APiggyBankTakesMoneyUpToItsGoalAndSaysWhenAPieceIsTooMuch) {
    Load(std::string(kProbe) + "," + Label("Total", 600, 100) + "," +
         Element("Bank", 600, 300, 250, 200, R"({"type": "engine.ui.Image"}, {"type": "AmountDropTarget",
             "settings": {"goal": 150, "items": [{"object": "P500"}, {"object": "P100"}, {"object": "P50"},
             {"object": "P20"}], "values": [500, 100, 50, 20]}})") +
         "," + Piece("P500", 150) + "," + Piece("P100", 300) + "," + Piece("P50", 450) + "," +
         Piece("P20", 900));
    auto* bank = Get<AmountDropTarget>("Bank");
    // References are set in code once the scene is loaded, before the first drag makes use of
    // them.
    bank->totalLabel = engine::Ref<engine::Text>(Get<engine::Text>("Total"));
    // Each outcome has its own message, so the counts tell them apart: B for too much, CueIn for
    // an accepted piece, A for the goal.
    bank->tooMuchSFX = Cue("Probe", "B");
    bank->dropSFX = Cue("Probe", "CueIn");
    Message praise;
    praise.target = engine::Ref<engine::SceneObject>(Find("Probe"));
    praise.activation = EActivation::None;
    praise.message = "A";
    bank->goalMessages = {praise};
    const auto into = Centre(Find("Bank"));

    // A clip's start messages go out once its routine runs.
    DragTo(Centre(Find("P500")), into);
    h.StepFrames(2);
    EXPECT_EQ(Count("Probe:B"), 1);
    // 0 + 500 would pass the goal of 150, so the total is unchanged and the piece is found under
    // its old path.
    EXPECT_EQ(bank->total(), 0);
    EXPECT_TRUE(Find("P500")) << "back where it was";

    DragTo(Centre(Find("P100")), into);
    h.StepFrames(2);
    EXPECT_EQ(bank->total(), 100);
    EXPECT_EQ(Get<engine::Text>("Total")->text, Money("100"));
    EXPECT_EQ(Count("Probe:CueIn"), 1);
    // An accepted piece becomes a child of the bank and is switched off, which takes it out of
    // sight and out of play.
    auto* inside = Find("Bank/P100");
    ASSERT_TRUE(inside);
    EXPECT_FALSE(inside->activeSelf());
    EXPECT_EQ(Count("Probe:A"), 0);

    // 100 + 50 is exactly 150: reaching the goal counts as success, not as too much.
    DragTo(Centre(Find("P50")), into);
    EXPECT_EQ(bank->total(), 150);
    EXPECT_EQ(Count("Probe:A"), 1);
    EXPECT_EQ(Count("Probe:CueIn"), 1) << "the praise, not the drop sound";

    DragTo(Centre(Find("P20")), into);
    h.StepFrames(2);
    EXPECT_EQ(bank->total(), 150);
    EXPECT_TRUE(Find("P20")) << "the full bank takes no more";
    // Still the one from the 500: a bank that has reached its goal ignores the 20 without the
    // too-much sound.
    EXPECT_EQ(Count("Probe:B"), 1);
}

TEST_F(ExercisesTest, TypedAmountsAreCheckedAndAWrongOneIsEmptiedWithHelp) {
    auto field = [](const std::string& name, float y) {
        return Element(name, 300, y, 300, 60,
                       R"({"type": "engine.ui.Text"}, {"type": "Tovra.Framework.TextWithPlaceHolder"})");
    };
    Load(std::string(kProbe) + "," + field("Price", 100) + "," + field("Months", 200) + "," +
         R"({"name": "Check", "components": [{"type": "TypedAmountsCheck", "settings": {
             "fields": [{"object": "price"}], "amounts": ["600", ""]}}]})");
    auto* check = Find("Check")->GetComponent<TypedAmountsCheck>();
    auto* price = Get<TextWithPlaceHolder>("Price");
    auto* months = Get<TextWithPlaceHolder>("Months");
    // Fields and amounts pair up by position, so the price has to come first to be checked against
    // 600. This list replaces the one from the scene's settings.
    check->fields = {engine::Ref<TextWithPlaceHolder>(price), engine::Ref<TextWithPlaceHolder>(months)};
    check->wrongSFX = Cue("Probe", "B");
    Message praise;
    praise.target = engine::Ref<engine::SceneObject>(Find("Probe"));
    praise.activation = EActivation::None;
    praise.message = "A";
    check->rightMessages = {praise};

    // 500 is not the 600 asked for: the field is emptied so the learner can type again, and the
    // wrong sound plays.
    price->SetText("500");
    check->Check();
    h.StepFrames(2);
    EXPECT_EQ(price->text(), "");
    EXPECT_EQ(Count("Probe:B"), 1);
    price->SetText("600");
    check->Check();
    // A right price with a blank second field is unfinished, not wrong. The price stays in its
    // field, as the later check succeeds without typing it again.
    EXPECT_EQ(Count("Probe:A"), 0) << "the months are still to type";
    months->SetText("3");
    check->Check();
    EXPECT_EQ(Count("Probe:A"), 1);
    // Once everything was right, a further check sends neither praise nor help, although the
    // entries are still there.
    check->Check();
    h.StepFrames(2);
    EXPECT_EQ(Count("Probe:A"), 1);
    EXPECT_EQ(Count("Probe:B"), 1);
}

// Another voice of the screen silences them with "Stop": a sound waiting to start never does.
TEST_F(ExercisesTest, StopSilencesTheBankAndTheCheckBeforeTheirSoundStarts) {
    Load(
        std::string(kProbe) + "," +
        Element("Bank", 600, 300, 250, 200, R"({"type": "engine.ui.Image"}, {"type": "AmountDropTarget",
             "settings": {"goal": 10, "items": [{"object": "P20"}], "values": [20]}})") +
        "," + Piece("P20", 900) + "," +
        Element("Price", 300, 100, 300, 60,
                R"({"type": "engine.ui.Text"}, {"type": "Tovra.Framework.TextWithPlaceHolder"})") +
        R"(, {"name": "Check", "components": [{"type": "TypedAmountsCheck", "settings": {"amounts": ["600"]}}]})");
    // A cue that waits 1 s before its start message, which leaves time to send Stop while the
    // sound is pending.
    auto late = [&](const char* message) {
        EnhancedAudioClip c = Cue("Probe", message);
        c.startPause = 1;
        return c;
    };
    auto* bank = Get<AmountDropTarget>("Bank");
    bank->tooMuchSFX = late("B");
    auto* check = Find("Check")->GetComponent<TypedAmountsCheck>();
    check->fields = {engine::Ref<TextWithPlaceHolder>(Get<TextWithPlaceHolder>("Price"))};
    check->wrongSFX = late("W");

    // 20 is more than the goal of 10, so this drop sets off the delayed too-much sound.
    DragTo(Centre(Find("P20")), Centre(Find("Bank")));
    Get<TextWithPlaceHolder>("Price")->SetText("500");
    check->Check();
    // Lets both sound routines begin, so that Stop meets them in their pause.
    h.StepFrames(2);
    engine::SendMessage(Find("Bank"), "Stop");
    engine::SendMessage(Find("Check"), "Stop");
    // Longer than the 1 s pause, so a sound that was not stopped would have reached the probe.
    h.StepSeconds(1.5);
    EXPECT_EQ(Count("Probe:B"), 0);
    EXPECT_EQ(Count("Probe:W"), 0);
}
