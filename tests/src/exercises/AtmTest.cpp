#include "ExercisesFixture.h"

#include "exercises/ATMEntryCheck.h"
#include "exercises/ATMSimnpleInput.h"
#include "exercises/ButtonEffectValidateATMAmount.h"
#include "screens/Screen.h"
#include "userdata/LessonTopic.h"
#include "userdata/TempUserData.h"
#include "userdata/UserDataManager.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

using namespace Test::Exercises;
using Tovra::Framework::ButtonEffectValidateATMAmount;

namespace {

std::string ProbeJson() {
    return Element("Probe", 1200, 50, 10, 10, R"({"type": "Test.Exercises.Probe"})", "", "probe");
}

class Atm : public ExercisesTest {
protected:
    // Amount fields with their labels, and the accept button.
    void LoadMachine() {
        Load(
            ProbeJson() + "," + Label("Label1", 300, 100) + "," + Label("Label2", 300, 200) + "," +
            Element("Field1", 100, 100, 10, 10, R"({"type": "ATMSimnpleInput"})") + "," +
            Element("Field2", 100, 200, 10, 10, R"({"type": "ATMSimnpleInput"})") + "," +
            Element(
                "Accept", 600, 600, 200, 100,
                R"({"type": "engine.ui.Image"}, {"type": "Tovra.Framework.ButtonEffectValidateATMAmount"})"));
        for (int i : {1, 2})
            Field(i)->phoneNumberText =
                engine::Ref<engine::Text>(Get<engine::Text>("Label" + std::to_string(i)));
        auto* accept = Get<ButtonEffectValidateATMAmount>("Accept");
        accept->amountField = engine::Ref<ATMSimnpleInput>(Field(1));
        accept->amountField2 = engine::Ref<ATMSimnpleInput>(Field(2));
        accept->audioClips = {Cue("Probe", "A")};
        accept->validationErrorSFX = Cue("Probe", "B");
    }
    ATMSimnpleInput* Field(int i) const { return Get<ATMSimnpleInput>("Field" + std::to_string(i)); }
    std::string Shown(int i) const { return Get<engine::Text>("Label" + std::to_string(i))->text; }
    void Type(ATMSimnpleInput* f, const std::string& digits) {
        for (char c : digits) {
            f->AddNumber(c - '0');
            h.StepFrames(1);
        }
    }
    void PressAccept() {
        auto p = Centre(Find("Accept"));
        Pointer(p, true);
        Pointer(p, false);
        h.StepFrames(2);
    }
};

} // namespace

// With a limit of four, the fourth digit sounds "full" (and so does the first when the limit is
// only a guide) and a fifth changes nothing.
TEST_F(Atm, ALimitedEntryTakesFourDigitsAndSoundsWhenFull) {
    for (bool notNeeded : {false, true}) {
        SCOPED_TRACE(notNeeded ? "full sound also at the first digit" : "full sound at the limit");
        LoadMachine();
        Probe::Heard().clear();
        auto* f = Field(1);
        f->maxChars = 4;
        f->MaxCharsNotNeeded = notNeeded;
        f->maxCharsReachedSFX = Cue("Probe", "B");
        Type(f, "1");
        EXPECT_EQ(Count("Probe:B"), notNeeded ? 1 : 0);
        Type(f, "2345");
        h.StepFrames(2);
        EXPECT_EQ(f->text(), "1234");
        EXPECT_EQ(f->charCount, 4);
        EXPECT_EQ(Shown(1), "1234");
        EXPECT_EQ(Count("Probe:B"), notNeeded ? 2 : 1);
        // Room again after a delete.
        f->Delete();
        Type(f, "9");
        EXPECT_EQ(f->text(), "1239");
    }
}

TEST_F(Atm, DeleteClearAndPasswordDisplay) {
    LoadMachine();
    auto* f = Field(1);
    f->Delete();
    EXPECT_EQ(f->text(), "");
    EXPECT_EQ(f->charCount, 0);

    f->isPassword = true;
    Type(f, "4071");
    EXPECT_EQ(f->text(), "4071");
    EXPECT_EQ(Shown(1), "****");
    f->Delete();
    EXPECT_EQ(Shown(1), "***");
    // Digits typed without a limit were never counted, so a delete leaves the count at zero and a
    // limit set later still allows its full number of digits.
    EXPECT_EQ(f->charCount, 0);
    f->Clear();
    EXPECT_EQ(f->text(), "");
    EXPECT_EQ(Shown(1), "");
}

// The keypad's buttons send their digit as the text argument of a click action.
TEST_F(Atm, KeypadButtonsAddTheirDigitAndIgnoreAnythingElse) {
    LoadMachine();
    auto* button = h.Create("Key", h.Find("Canvas"))->AddComponent<engine::Button>();
    auto target = engine::Ref<engine::SceneObject>(Find("Field1"));
    button->onClick.persistentCalls = {
        {target, "AddNumber", "7"}, {target, "AddNumber", "x"}, {target, "AddNumber", "0"}};
    button->Press();
    EXPECT_EQ(Field(1)->text(), "70");
    EXPECT_TRUE(engine::Log::Contains("which is no digit", engine::LogLevel::Warning));
}

// Payable: multiples of 20 from 0 to 12000. Anything else sounds the error and clears the fields;
// an empty field does nothing at all.
TEST_F(Atm, TheAcceptButtonTakesOnlyAmountsTheMachineCanPay) {
    struct Case {
        const char* amount;
        enum { Accepted, Refused, Nothing } result;
    } cases[] = {
        {"12000", Case::Accepted}, {"20", Case::Accepted},
        {"0", Case::Accepted},     {"12020", Case::Refused},
        {"150", Case::Refused},    {"19", Case::Refused},
        {"12a", Case::Refused},    {"99999999999999999999", Case::Refused},
        {"", Case::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("amount \"") + c.amount + "\"");
        LoadMachine();
        Field(1)->setText(c.amount);
        Field(2)->setText("1234");
        Probe::Heard().clear();
        PressAccept();
        EXPECT_EQ(Count("Probe:A"), c.result == Case::Accepted ? 1 : 0);
        EXPECT_EQ(Count("Probe:B"), c.result == Case::Refused ? 1 : 0);
        const bool cleared = c.result == Case::Refused;
        EXPECT_EQ(Field(1)->text(), cleared ? "" : c.amount);
        EXPECT_EQ(Field(2)->text(), cleared ? "" : "1234");
        EXPECT_EQ(Shown(2), cleared ? "" : "1234");
    }
}

// The button's narration is not played on its first frame: it waits for an accepted amount.
TEST_F(Atm, TheAcceptNarrationWaitsForAPress) {
    Load(ProbeJson() + "," +
         Element("Accept", 600, 600, 200, 100,
                 R"({"type": "engine.ui.Image"}, {"type": "Tovra.Framework.ButtonEffectValidateATMAmount",
                     "settings": {"audioClips": [{"playbackStartMessages": [{"target": {"object": "probe"},
                     "activation": "None", "message": "A"}]}]}})"));
    h.StepSeconds(1);
    EXPECT_EQ(Count("Probe:A"), 0);
}

// The lesson's check of a keypad entry. A PIN must have its four digits and is kept only as how many
// there were; an amount must be the one the story asks for (leading zeros aside). A wrong entry is
// emptied and the help plays; the right one sends the praise once and keeps its key.
TEST_F(Atm, AnEntryCheckWantsItsDigitsKeepsOnlyAPinsLengthAndPraisesOnce) {
    struct Case {
        const char* what;
        int length;
        const char* expected;
        bool keepLengthOnly;
        std::vector<const char*> wrong;
        const char* right;
        const char* stored;
    } cases[] = {
        {"a PIN", 4, "", true, {"", "25", "25801"}, "2580", "4"},
        {"an amount", 0, "800", false, {"400", "8000", "80"}, "0800", "0800"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UserDataManager::SetTempUserData(TempUserData{});
        LoadMachine();
        auto* screen = h.Create("Screen")->AddComponent<Tovra::Framework::Screen>();
        screen->lessonId = 4;
        screen->lessonTopicId = 3;
        screen->HUDActive = false;
        auto* check = h.Create("Check", h.Find("Canvas"))->AddComponent<ATMEntryCheck>();
        check->field = engine::Ref<ATMSimnpleInput>(Field(1));
        check->length = c.length;
        check->expected = c.expected;
        check->keepLengthOnly = c.keepLengthOnly;
        check->key = "entrada";
        check->wrongSFX = Cue("Probe", "B");
        Message praise;
        praise.target = engine::Ref<engine::SceneObject>(Find("Probe"));
        praise.activation = EActivation::None;
        praise.message = "A";
        check->rightMessages = {praise};
        Probe::Heard().clear();

        int wrongs = 0;
        for (const char* entry : c.wrong) {
            SCOPED_TRACE(std::string("typed \"") + entry + "\"");
            Field(1)->setText(entry);
            check->Check();
            h.StepFrames(2);
            EXPECT_EQ(Field(1)->text(), "");
            EXPECT_EQ(Count("Probe:B"), ++wrongs);
            EXPECT_EQ(Count("Probe:A"), 0);
        }
        EXPECT_FALSE(screen->lessonTopic().ContainsKey("entrada"));
        Field(1)->setText(c.right);
        check->Check();
        h.StepFrames(2);
        EXPECT_TRUE(check->done());
        EXPECT_EQ(Count("Probe:A"), 1);
        EXPECT_EQ(screen->lessonTopic().GetStringForkey("entrada", ""), c.stored);
        if (c.keepLengthOnly) {
            EXPECT_EQ(screen->lessonTopic().extra_info.find(c.right), std::string::npos)
                << "the PIN itself is kept nowhere: " << screen->lessonTopic().extra_info;
        }
        // Done: further checks neither praise nor empty the field again.
        check->Check();
        h.StepFrames(2);
        EXPECT_EQ(Count("Probe:A"), 1);
        EXPECT_EQ(Count("Probe:B"), wrongs);
        EXPECT_EQ(Field(1)->text(), c.right);
    }
}
