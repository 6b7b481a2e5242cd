// Input fields, the panels that gather them, and the pieces around them.
#include "textentry/CustomInputField.h"
#include "textentry/InputPanels.h"
#include "textentry/PhoneNumberInput.h"
#include "textentry/TextButton.h"
#include "textentry/TextWithPlaceHolder.h"
#include "textentry/UIKeyboard.h"

#include "core/TovraApp.h"
#include "screens/Screen.h"
#include "userdata/LessonTopic.h"
#include "userdata/UserDataManager.h"

#include "engine/core/Messages.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

using namespace Tovra::Framework;

namespace {

// Counts the "CueIn" and "CueOut" an alert or a panel receives.
struct Receiver : engine::Component {
    int cueIns = 0, cueOuts = 0;
    void CueIn() { ++cueIns; }
    void CueOut() { ++cueOuts; }
    // Messages are found by their registered names, so a receiver placed on the alert's or pad's
    // object picks up the cues sent there.
    static void Register(engine::TypeBuilder<Receiver>& t) {
        t.Base<engine::Component>();
        t.Message("CueIn", &Receiver::CueIn);
        t.Message("CueOut", &Receiver::CueOut);
    }
};
TOVRA_REGISTER_TYPE(Receiver, "InputFieldTest.Receiver");

struct InputFieldTest : ::testing::Test {
    engine::testing::Harness h;
    engine::SceneObject* canvas = nullptr;

    void SetUp() override { canvas = h.Create("Canvas"); }

    engine::Text* Label(const char* n, engine::SceneObject* parent) {
        auto* obj = h.Create(n, parent);
        return obj->AddComponent<engine::Text>();
    }
    // Builds a field with an image and two children for the text and the placeholder, wired by
    // hand because no template does it here. A null parent means the canvas; panel tests pass the
    // panel's object instead.
    CustomInputField* MakeField(const char* n = "Field", engine::SceneObject* parent = nullptr) {
        auto* obj = h.Create(n, parent ? parent : canvas);
        obj->AddComponent<engine::Image>();
        auto* f = obj->AddComponent<CustomInputField>();
        f->textComponent = engine::Ref<engine::Text>(Label("Text", obj));
        f->placeholder = engine::Ref<engine::Text>(Label("Placeholder", obj));
        return f;
    }
    std::string Shown(CustomInputField* f) { return f->textComponent->text; }
    std::string Hint(CustomInputField* f) { return f->placeholder->text; }
    bool HintOn(CustomInputField* f) { return f->placeholder->gameObject()->activeSelf(); }
};

TEST_F(InputFieldTest, TheLimitKeepsOneCharacterMoreThanMaxChars) {
    struct Case {
        int maxChars;
        std::string in, kept;
    };
    // A field keeps up to maxChars + 1 characters and cuts the rest: 12 keeps 13 of the 14 digits,
    // and 3 lets all of "abcd" through. 0 means no limit. The accented case shows that characters
    // are counted and not bytes: each takes two bytes in UTF-8, and a limit of 2 keeps three whole
    // ones.
    for (const Case& c :
         {Case{12, "12345678901234", "1234567890123"}, Case{0, "12345678901234", "12345678901234"},
          Case{2, "ñáéí", "ñáé"}, Case{3, "abcd", "abcd"}}) {
        CustomInputField* f = MakeField();
        f->maxChars = c.maxChars;
        f->SetText(c.in);
        EXPECT_EQ(f->text(), c.kept) << c.maxChars << " " << c.in;
        EXPECT_EQ(Shown(f), c.kept);
    }
}

TEST_F(InputFieldTest, TheMaskShowsWhatWasTypedOverThePlaceholder) {
    struct Case {
        std::string text, shown, hint;
    };
    CustomInputField* f = MakeField();
    f->format = "XXXX-XXXX-XXXXX";
    // The dash appears as soon as its group is full, so 0801 already shows as 0801-. The hint is
    // the shown text followed by the rest of the mask. The mask has room for 4 + 4 + 5 = 13
    // digits, so the last four of the 17 typed are not displayed.
    for (const Case& c :
         {Case{"0801", "0801-", "0801-XXXX-XXXXX"}, Case{"0801199", "0801-199", "0801-199X-XXXXX"},
          Case{"", "", "XXXX-XXXX-XXXXX"}, Case{"08011999123456789", "0801-1999-12345", "0801-1999-12345"}}) {
        f->SetText(c.text);
        EXPECT_EQ(Shown(f), c.shown) << c.text;
        EXPECT_EQ(Hint(f), c.hint) << c.text;
        // With a mask the placeholder stays on under typed text, because it draws the places still
        // open. Without one, as in the plain field below, it goes off once there is text.
        EXPECT_TRUE(HintOn(f));
    }
    EXPECT_EQ(CustomInputField::ApplyFormat("12345", "XX/XX"), "12")
        << "other mask characters stop the display";

    CustomInputField* plain = MakeField("Plain");
    plain->SetText("");
    EXPECT_TRUE(HintOn(plain));
    plain->SetText("a");
    EXPECT_FALSE(HintOn(plain));
}

TEST_F(InputFieldTest, APasswordShowsOnlyStarsInTheTextAndInTheMaskOverlay) {
    CustomInputField* f = MakeField();
    f->isPassword = true;
    f->format = "XXXX-XXXX";
    f->SetText("12ñ45");
    EXPECT_EQ(f->text(), "12ñ45");
    // Five characters give five stars, with ñ counting as one. The text shows bare stars, while
    // the overlay also keeps the dash and the three places of eight still open.
    EXPECT_EQ(Shown(f), "*****");
    EXPECT_EQ(Hint(f), "****-*XXX");
    f->SetText("");
    EXPECT_EQ(Shown(f), "");
}

TEST_F(InputFieldTest, ALongTextIsKeptInsideTheFieldAndAShortOneFitsAgain) {
    canvas->AddComponent<engine::Canvas>();
    CustomInputField* f = MakeField();
    // The field is 200 wide and measured from its centre, so its right edge lies at 100 and the
    // text has to end at 100 - 10 = 90.
    f->gameObject()->rectTransform()->sizeDelta = {200, 60};
    engine::SceneObject* textObj = f->textComponent->gameObject();
    auto* fitter = textObj->AddComponent<engine::ContentSizeFitter>();
    fitter->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    f->textComponent->fontSize = 30;
    h.StepFrames(2);
    // Forty wide letters at size 30 do not fit into 200. The field then turns the fitter off,
    // which would otherwise keep setting the width from the content, and places the text against
    // the right edge. A text that fits gives control back to the fitter.
    f->SetText(std::string(40, 'W'));
    h.StepFrames(1);
    EXPECT_FALSE(fitter->enabled());
    // Right edge 10 inside the field's: the text's rect is anchored at the middle, pivot centred.
    auto* r = textObj->rectTransform();
    EXPECT_NEAR(r->anchoredPosition.x + r->sizeDelta.x * 0.5f, 100 - f->SizeLimit, 1e-3);
    f->SetText("W");
    h.StepFrames(1);
    EXPECT_TRUE(fitter->enabled());
}

TEST_F(InputFieldTest, APressFadesToThePressedColourAndAutoDeactivateTakesOnePress) {
    CustomInputField* f = MakeField();
    // With the base control's own transition off, the colour seen on the image comes from the
    // field's own fade.
    f->transition = engine::Selectable::Transition::None;
    f->colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    f->colors.fadeDuration = 0.1f;
    f->autoDeactivate = true;
    h.StepFrames(1);
    auto* image = f->GetComponent<engine::Image>();
    f->PointerDown();
    h.StepSeconds(0.05);
    EXPECT_GT(image->color.r, 0.5f);
    EXPECT_LT(image->color.r, 1);
    h.StepSeconds(0.1);
    EXPECT_FLOAT_EQ(image->color.r, 0.5f);
    EXPECT_FALSE(f->interactable);
    f->PointerUp();
    h.StepSeconds(0.2);
    EXPECT_FLOAT_EQ(image->color.r, 0.5f) << "a field that is no longer interactable does not fade back";
}

TEST_F(InputFieldTest, IdentityPanelOpensTheAlertOnAnyLengthButSixteen) {
    // The cases sit on the one accepted length and a step to each side of it. New objects in each
    // round keep the cue counts from adding up.
    for (auto [text, alerts] : {std::pair{std::string(16, '1'), 0}, std::pair{std::string(15, '1'), 1},
                                std::pair{std::string(17, '1'), 1}}) {
        auto* alertObj = h.Create("Alert", canvas);
        auto* alertPanel = alertObj->AddComponent<Quarn::Framework::UI::PanelBase>();
        auto* got = alertObj->AddComponent<Receiver>();
        alertObj->SetActive(false);
        auto* panelObj = h.Create("Panel", canvas);
        auto* panel = panelObj->AddComponent<IdentityNumberInputPanel>();
        panel->alertPanel = engine::Ref<Quarn::Framework::UI::PanelBase>(alertPanel);
        CustomInputField* f = MakeField("F", panelObj);
        f->SetText(text);
        panel->ValidateInput(f);
        EXPECT_EQ(got->cueIns, alerts) << text.size();
        EXPECT_EQ(alertObj->activeSelf(), alerts == 1);
    }
}

TEST_F(InputFieldTest, DatePanelAcceptsMonthAndDayDigitsAndLocks) {
    // The first two digits are the month and the last two the day, so 0312 becomes 03/12. In 0099
    // neither part is in range, 312 is too short, and 12a4 and +312 have the right length but are
    // not four digits. A refused input is cleared from the field.
    for (auto [in, out] : {std::pair{"0312", "03/12"}, std::pair{"0101", "01/01"}, std::pair{"1229", "12/29"},
                           std::pair{"1231", ""}, std::pair{"0099", ""}, std::pair{"12a4", ""},
                           std::pair{"312", ""}, std::pair{"+312", ""}}) {
        auto* panelObj = h.Create("Date", canvas);
        auto* control = panelObj->AddComponent<engine::Selectable>();
        auto* image = panelObj->AddComponent<engine::Image>();
        auto* panel = panelObj->AddComponent<DateNumberInputPanel>();
        CustomInputField* f = MakeField("F", panelObj);
        f->SetText(in);
        panel->ValidateInput(f);
        EXPECT_EQ(f->text(), out) << in;
        // An accepted date takes both the control and its image out of use; after a refusal both
        // stay usable for another try. Whether a lock is expected follows from whether the row
        // expects any output.
        const bool locked = !std::string(out).empty();
        EXPECT_EQ(control->interactable, !locked) << in;
        EXPECT_EQ(image->raycastTarget, !locked) << in;
    }
}

TEST_F(InputFieldTest, APanelBindsItsFieldsAndTheBasePanelHandsTheTextToItsLabel) {
    auto* panelObj = h.Create("Panel", canvas);
    auto* panel = panelObj->AddComponent<InputPanel>();
    panel->startsHidden = false;
    CustomInputField* a = MakeField("A", panelObj);
    CustomInputField* b = MakeField("B", panelObj);
    panel->inputFields = {engine::Ref<engine::Component>(a), engine::Ref<engine::Component>(b)};
    auto* labelObj = h.Create("Label", canvas);
    labelObj->AddComponent<engine::Text>();
    auto* label = labelObj->AddComponent<TextWithPlaceHolder>();
    h.StepFrames(2);
    EXPECT_EQ(a->inputPanel.get(), panel);
    EXPECT_EQ(b->inputPanel.get(), panel);
    label->SetText("previo");
    // The panel puts the label's text into its first field and keeps hold of the label, so that
    // ValidateInput can write the result back to it. That result comes from the field passed in,
    // here b, and not from the first one.
    panel->SetText(label);
    EXPECT_EQ(a->text(), "previo");
    b->SetText("nuevo");
    panel->ValidateInput(b);
    EXPECT_EQ(label->text(), "nuevo");
    EXPECT_EQ(labelObj->GetComponent<engine::Text>()->text, "nuevo");
}

TEST_F(InputFieldTest, APlaceholderLabelOutsideALessonRestoresFromTheUserDataOnlyWhenAsked) {
    UserDataManager::SetValueForKey("Usuario.Nombre", "Ana");
    auto* obj = h.Create("Label", canvas);
    auto* text = obj->AddComponent<engine::Text>();
    auto* hintObj = h.Create("Hint", canvas);
    hintObj->AddComponent<engine::Text>();
    auto* label = obj->AddComponent<TextWithPlaceHolder>();
    label->key = "Usuario.Nombre";
    label->placeHolder = engine::Ref<engine::Text>(hintObj->GetComponent<engine::Text>());
    label->restoreKey = true;
    // Restoring happens when the label is enabled, so switching the object off and on runs it now
    // that key and hint are set. With no lesson screen in the scene, the value comes from the user
    // data.
    obj->SetActive(false);
    obj->SetActive(true);
    EXPECT_EQ(label->text(), "Ana");
    EXPECT_EQ(text->text, "Ana");
    EXPECT_FALSE(hintObj->activeSelf());
    label->restoreKey = false;
    obj->SetActive(false);
    obj->SetActive(true);
    EXPECT_EQ(label->text(), "");
    EXPECT_EQ(text->text, "Ana") << "the label keeps what it showed";
}

TEST_F(InputFieldTest, APlaceholderLabelOnALessonScreenStoresInItsTopicAndRestoresFromIt) {
    auto* screen = h.Create("Screen")->AddComponent<Screen>();
    screen->lessonId = 7;
    screen->lessonTopicId = 2;
    screen->HUDActive = false;
    auto* obj = h.Create("Label", canvas);
    auto* text = obj->AddComponent<engine::Text>();
    auto* label = obj->AddComponent<TextWithPlaceHolder>();
    label->key = "Respuesta";
    label->restoreKey = true;
    label->SetText("42");
    EXPECT_EQ(screen->lessonTopic().GetStringForkey("Respuesta", ""), "42");
    // Changes the visible text behind the label's back, so that its return to 42 must come from
    // the topic.
    text->text = "otro";
    obj->SetActive(false);
    obj->SetActive(true);
    EXPECT_EQ(label->text(), "42");
    EXPECT_EQ(text->text, "42");
    // A specific topic wins over the screen's.
    label->specificLessonId = 9;
    label->specificLessonTopicId = 1;
    label->SetText("7");
    EXPECT_EQ(UserDataManager::GetLessonTopic(9, 1)->GetStringForkey("Respuesta", ""), "7");
    EXPECT_EQ(screen->lessonTopic().GetStringForkey("Respuesta", ""), "42");
}

TEST_F(InputFieldTest, TheSignInPanelOpensTheMainMenuAQuarterSecondAfterAcceptingTheInput) {
    auto* panel = h.Create("Login", canvas)->AddComponent<LoginPanel>();
    panel->startsHidden = false;
    h.StepFrames(1);
    // The input is accepted even without a field. The load is still pending when the test ends,
    // since no time is stepped after this call, so the scene does not change.
    panel->ValidateInput(nullptr);
    EXPECT_TRUE(panel->IsInvoking("LoadMainMenu"));
}

TEST_F(InputFieldTest, PhoneNumberPadStopsAtTheLimitAndChecksTheRange) {
    auto* appObj = h.Create("App");
    auto* app = appObj->AddComponent<Managers::TovraApp>();
    app->settings = std::make_shared<TovraSettings>();
    // The number pad reads its limits from the app's settings, so they must be in place before
    // digits are typed. With both at 8, seven digits are too few and eight fill the number.
    app->settings->minPhoneNumberDigits = 8;
    app->settings->maxPhoneNumberDigits = 8;
    auto* padObj = h.Create("Pad", canvas);
    auto* pad = padObj->AddComponent<Receiver>();
    auto* alertObj = h.Create("Alert", canvas);
    auto* alert = alertObj->AddComponent<Receiver>();
    alertObj->SetActive(false);
    auto* obj = h.Create("Phone", canvas);
    auto* shown = obj->AddComponent<engine::Text>();
    auto* phone = obj->AddComponent<PhoneNumberInput>();
    phone->phoneNumberText = engine::Ref<engine::Text>(shown);
    phone->cellPhoneInputPanel = engine::Ref<engine::SceneObject>(padObj);
    phone->alertPanel = engine::Ref<engine::SceneObject>(alertObj);
    phone->isPassword = true;
    for (int d : {3, 1, 2, 4, 5, 6, 7})
        phone->AddNumber(d);
    phone->Validate();
    EXPECT_EQ(alert->cueIns, 1);
    EXPECT_TRUE(alertObj->activeSelf());
    // The start time of 5 serves as a tag that identifies this sound on the current clip. Clearing
    // the current clip before a digit is added separates that digit's sound from an earlier one.
    phone->maxCharsReachedSFX.startTime = 5;
    EnhancedAudioClip::current.reset();
    phone->AddNumber(8);
    ASSERT_TRUE(EnhancedAudioClip::current);
    EXPECT_EQ(EnhancedAudioClip::current->startTime, 5) << "the eighth digit plays the limit sound";
    EnhancedAudioClip::current.reset();
    phone->AddNumber(9);
    EXPECT_FALSE(EnhancedAudioClip::current) << "a ninth is ignored";
    EXPECT_EQ(phone->text(), "31245678");
    EXPECT_EQ(shown->text, "********");
    // Eight digits lie within the limits, so this time the pad gets CueOut, where seven digits
    // gave the alert its CueIn.
    phone->Validate();
    EXPECT_EQ(pad->cueOuts, 1);
    phone->Delete();
    EXPECT_EQ(phone->text(), "3124567");
    phone->Clear();
    EXPECT_EQ(phone->text(), "");
    EXPECT_EQ(phone->charCount(), 0);
    phone->Delete();
    EXPECT_EQ(phone->charCount(), 0) << "nothing to delete";
}

TEST_F(InputFieldTest, ATextButtonPutsItsLabelIntoItsField) {
    CustomInputField* f = MakeField();
    auto* obj = h.Create("Suggestion", canvas);
    obj->AddComponent<engine::Text>()->text = "Tegucigalpa";
    auto* button = obj->AddComponent<TextButton>();
    button->inputField = engine::Ref<CustomInputField>(f);
    engine::PointerEventData e;
    button->OnPointerDown(e);
    EXPECT_EQ(f->text(), "Tegucigalpa");
}

} // namespace
