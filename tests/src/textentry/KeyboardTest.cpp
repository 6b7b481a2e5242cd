// The on-screen keyboard of the keyboard demo scene, typing into its three fields.
#include "textentry/CustomInputField.h"
#include "textentry/InputPanels.h"
#include "textentry/KeyboardKey.h"
#include "textentry/TextInputCueEffects.h"
#include "textentry/UIKeyboard.h"

#include "screens/KeyboardHooks.h"
#include "userdata/UserDataManager.h"

#include "engine/core/Messages.h"
#include "engine/device/Input.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

using namespace Tovra::Framework;

namespace {

// Drives the on-screen keyboard in a loaded demo scene by sending pointer events to fields and
// keys, then reads back the field text, the key states and the panel positions. A tap on a field
// makes it the current input field and starts the panel sliding; key presses then go to that
// field, and enter or EndInput lets go of it. Time moves only when a test steps the harness, so
// slides and long presses need explicit steps, while typed text can be checked right after the
// press. The shift state is static and shared by the tests, so the set-up resets it.
struct KeyboardTest : ::testing::Test {
    engine::testing::Harness h;
    UIKeyboard* kb = nullptr;
    CustomInputField* identity = nullptr;
    CustomInputField* name = nullptr;
    CustomInputField* phone = nullptr;

    void SetUp() override {
        // Reset before the scene loads: a shift left on Hold by an earlier test would put the
        // letters in upper case, and lookups such as Key(U'q') would find nothing.
        UIKeyboard::shiftState = UIKeyboard::EShiftState::Off;
        ASSERT_TRUE(h.LoadScene("Keyboard Demo"));
        h.StepFrames(2);
        kb = UIKeyboard::instance.get();
        ASSERT_NE(kb, nullptr);
        identity = Field("IdentityField");
        name = Field("NameField");
        phone = Field("PhoneField");
    }

    // Gives null when the object is missing or has no CustomInputField on it.
    CustomInputField* Field(const char* n) {
        auto* obj = h.Find(std::string("Canvas/") + n);
        return obj ? obj->GetComponent<CustomInputField>() : nullptr;
    }
    // Finds a key by the character it types at the moment, so with shift on a letter must be asked
    // for in upper case. The flag picks the numeric pad, which has its own keys for digits,
    // backspace and enter.
    KeyboardKey* Key(char32_t c, bool numeric = false) {
        KeyboardKey* k = kb->FindKey(c, numeric);
        EXPECT_NE(k, nullptr) << "no key " << static_cast<int>(c);
        return k;
    }
    // A press held for the given time, then released.
    void Press(KeyboardKey* k, double seconds = 0) {
        // With zero seconds no frame runs between down and up, so a plain press cannot open the
        // accent popup.
        engine::PointerEventData e;
        k->OnPointerDown(e);
        if (seconds > 0) h.StepSeconds(seconds);
        k->OnPointerUp(e);
    }
    void Type(const std::u32string& chars, bool numeric = false) {
        // Each key is looked up just before its press, because the press before it may have
        // changed the case of the letters.
        for (char32_t c : chars)
            Press(Key(c, numeric));
    }
    void Tap(CustomInputField* f) {
        engine::PointerEventData e;
        f->OnPointerDown(e);
        f->OnPointerUp(e);
    }
    bool Greyed(char32_t c, bool numeric = false) { return !Key(c, numeric)->control()->interactable; }
    engine::Color ShiftFace() { return kb->shift()->face()->color; }
    std::string Label(char32_t c) { return Key(c)->label()->text; }
};

TEST_F(KeyboardTest, BuildsBothPanelsFromTheLayoutTables) {
    engine::SceneObject* letters = kb->root.get();
    ASSERT_NE(letters, nullptr);
    EXPECT_FLOAT_EQ(letters->rectTransform()->sizeDelta.x, 14 * kb->keySize.x);
    EXPECT_FLOAT_EQ(letters->rectTransform()->sizeDelta.y, 4 * kb->keySize.y);
    // The list holds the keys of both panels: 42 + 5 on the letter panel and 12 + 3 on the numeric
    // pad, 62 in all.
    EXPECT_EQ(kb->builtKeys().size(), 14u * 3 + 5 + 4 * 3 + 3);
    // One size serves for x and y below, which relies on the default keys being square.
    const float k = kb->keySize.x;
    // Row 0 starts one unit left of the grid; the space bar (width 8) is centred on its span.
    EXPECT_FLOAT_EQ(Key(U'q')->rectTransform()->anchoredPosition.x, -1 - k * 6.5f);
    // Four rows are centred on the panel, so the top row sits 1.5 keys above the middle, just as
    // the first of 14 columns sits 6.5 keys to the left.
    EXPECT_FLOAT_EQ(Key(U'q')->rectTransform()->anchoredPosition.y, k * 1.5f);
    EXPECT_FLOAT_EQ(Key(U' ')->rectTransform()->sizeDelta.x, 8 * k);
    // The space bar starts at column 2 and spans 8, so its middle is at 2 + 3.5 = 5.5 columns;
    // less the 6.5 of the centring that gives -k - 1.
    EXPECT_FLOAT_EQ(Key(U' ')->rectTransform()->anchoredPosition.x, 2 * k - 1 + 3.5f * k - 6.5f * k);
    struct Colour {
        char32_t c;
        engine::Color face;
    };
    // Vowels differ from plain letters in blue (0.8 against 1) and digits in red (0.9 against 1),
    // so checking these two channels tells the three groups apart.
    for (Colour c :
         {Colour{U'q', {1, 1, 1, 1}}, Colour{U'7', {0.9f, 0.9f, 1, 1}}, Colour{U'a', {1, 1, 0.8f, 1}},
          Colour{U'e', {1, 1, 0.8f, 1}}, Colour{U'0', {0.9f, 0.9f, 1, 1}}, Colour{U'@', {1, 1, 1, 1}}}) {
        engine::Color got = Key(c.c)->face()->color;
        EXPECT_FLOAT_EQ(got.b, c.face.b) << static_cast<int>(c.c);
        EXPECT_FLOAT_EQ(got.r, c.face.r) << static_cast<int>(c.c);
    }
    // Only vowels carry accent popups, one key per accent, each knowing its vowel.
    auto popup = [&](char32_t c) { return Key(c)->specialCharsRoot->childCount(); };
    EXPECT_EQ(popup(U'a'), 4);
    EXPECT_EQ(popup(U'o'), 3);
    EXPECT_EQ(popup(U'i'), 1);
    EXPECT_EQ(popup(U'q'), 0);
    auto* accent = Key(U'e')->specialCharsRoot->GetChild(0)->GetComponent<SpecialKeyboardKey>();
    EXPECT_EQ(accent->character(), U'é');
    EXPECT_EQ(accent->parentKeyboardKey.get(), Key(U'e'));
    EXPECT_FALSE(kb->gameObject()->activeSelf()) << "down until a field asks for it";
}

TEST_F(KeyboardTest, ShowSlidesThePanelUpAndTypingReachesTheField) {
    Tap(name);
    EXPECT_EQ(UIKeyboard::currentInputField(), name);
    EXPECT_TRUE(kb->gameObject()->activeSelf());
    engine::SceneObject* letters = kb->root.get();
    // The tap places the panel below its rest position at once; 0.3 seconds are enough for the
    // whole slide.
    EXPECT_LT(letters->rectTransform()->anchoredPosition.y, kb->restPosition().y);
    h.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(letters->rectTransform()->anchoredPosition.y, kb->restPosition().y);
    Type(U"ana ñu");
    EXPECT_EQ(name->text(), "ana ñu");
    EXPECT_EQ(name->textComponent->text, "ana ñu");
    // Backspace takes off the last character, here the u, and must leave the two-byte ñ before it
    // whole.
    Press(Key(UIKeyboard::kBackspace));
    EXPECT_EQ(name->text(), "ana ñ");
    // A hardware keyboard types the first character of the frame's text.
    engine::Input::InjectKey("O", true);
    engine::Input::InjectText("óx");
    // Injected input is picked up when a frame runs, unlike key presses, which act at once. Of
    // "óx" only ó arrives, as one character although it is two bytes long.
    h.StepFrames(1);
    EXPECT_EQ(name->text(), "ana ñó");
}

TEST_F(KeyboardTest, ShiftOnceCapitalisesOneLetterAndTwiceHoldsUntilAThirdPress) {
    Tap(name);
    Press(kb->shift());
    EXPECT_EQ(UIKeyboard::shiftState, UIKeyboard::EShiftState::SingleChar);
    // The shift face shows the state by colour: blue drops to 0.75 for a single letter, red drops
    // to 0.75 for hold, and blue is back at 1 when shift is off.
    EXPECT_FLOAT_EQ(ShiftFace().b, 0.75f);
    EXPECT_EQ(kb->FindKey(U'a'), nullptr) << "every letter key turned upper case";
    EXPECT_EQ(Label(U'A'), "A");
    EXPECT_EQ(Label(U'7'), "7");
    // Typing A uses up the single shift, so the next lookup has to find b in lower case.
    Type(U"A");
    Type(U"b");
    EXPECT_EQ(name->text(), "Ab");
    EXPECT_FLOAT_EQ(ShiftFace().b, 1);
    EXPECT_EQ(Label(U'b'), "b");

    Press(kb->shift());
    Press(kb->shift());
    EXPECT_EQ(UIKeyboard::shiftState, UIKeyboard::EShiftState::Hold);
    EXPECT_FLOAT_EQ(ShiftFace().r, 0.75f);
    EXPECT_FLOAT_EQ(ShiftFace().b, 1);
    // Two capitals in a row prove the hold: after a single shift the lookup of Ñ would fail once C
    // was typed.
    Type(U"CÑ");
    EXPECT_EQ(name->text(), "AbCÑ");
    // Held shift survives moving the focus to another field.
    Tap(identity);
    Tap(name);
    EXPECT_EQ(UIKeyboard::shiftState, UIKeyboard::EShiftState::Hold);
    EXPECT_EQ(kb->FindKey(U'Ç')->label()->text, "Ç");
    Press(kb->shift());
    EXPECT_EQ(UIKeyboard::shiftState, UIKeyboard::EShiftState::Off);
    EXPECT_EQ(kb->FindKey(U'ç')->label()->text, "ç");
}

TEST_F(KeyboardTest, BackspaceOnAnEmptyFieldOrASingleDigit) {
    Tap(phone);
    h.StepSeconds(0.3);
    // Deleting from empty text must leave it empty; the digit that follows covers the other edge,
    // going from one character to none.
    Press(Key(UIKeyboard::kBackspace, true));
    EXPECT_EQ(phone->text(), "");
    Type(U"7", true);
    EXPECT_EQ(phone->text(), "7");
    Press(Key(UIKeyboard::kBackspace, true));
    EXPECT_EQ(phone->text(), "");
}

TEST_F(KeyboardTest, FieldsGreyTheKeysTheyDoNotAllow) {
    Tap(name); // letters only
    // The letters-only rule is narrower than it sounds: ç is greyed although it is a letter, while
    // ñ and the space stay usable.
    for (char32_t c : std::u32string(U"0123456789.-_#@ç"))
        EXPECT_TRUE(Greyed(c)) << static_cast<int>(c);
    for (char32_t c : std::u32string(U"añz "))
        EXPECT_FALSE(Greyed(c)) << static_cast<int>(c);
    for (char32_t c : {UIKeyboard::kShift, UIKeyboard::kBackspace, UIKeyboard::kEnter})
        EXPECT_FALSE(Greyed(c));
    // A greyed key types nothing.
    Press(Key(U'7'));
    EXPECT_EQ(name->text(), "");

    // The input is ended and the slide waited out first, because tapping another field while the
    // keyboard is up sends it down instead of switching panels.
    UIKeyboard::EndInput();
    h.StepSeconds(0.3);
    Tap(phone); // numbers only, on the numeric pad
    EXPECT_TRUE(kb->numericRoot->activeSelf());
    EXPECT_FALSE(kb->root->activeSelf());
    for (char32_t c : std::u32string(U".-_"))
        EXPECT_TRUE(Greyed(c, true));
    for (char32_t c : std::u32string(U"0123456789"))
        EXPECT_FALSE(Greyed(c, true));
}

TEST_F(KeyboardTest, EnterWithoutAPanelValidatesTheFieldAndSlidesTheKeyboardOut) {
    Tap(identity);
    h.StepSeconds(0.3);
    Type(U"0801199912345", true);
    // The field shows the 13 digits grouped 4-4-5 with dashes, while the stored value further down
    // has the digits alone.
    EXPECT_EQ(identity->textComponent->text, "0801-1999-12345");
    Press(Key(UIKeyboard::kEnter, true));
    // The field is let go at once, but the keyboard object stays active until its slide out has
    // finished.
    EXPECT_EQ(UIKeyboard::currentInputField(), nullptr);
    EXPECT_EQ(UserDataManager::GetStringForkey("Usuario.NumeroIdentidad", ""), "0801199912345");
    EXPECT_TRUE(kb->gameObject()->activeSelf()) << "still sliding";
    h.StepSeconds(0.3);
    EXPECT_FALSE(kb->gameObject()->activeSelf());
}

TEST_F(KeyboardTest, TappingASecondFieldEndsTheFirstAndTheKeyboardComesBackOnTheNextTap) {
    Tap(name);
    h.StepSeconds(0.3);
    Type(U"li");
    // This one tap does three things: it validates and stores the name, makes phone the current
    // field and starts the keyboard sliding out. A second tap on phone is needed to bring up the
    // numeric pad.
    Tap(phone);
    EXPECT_EQ(UIKeyboard::currentInputField(), phone);
    EXPECT_EQ(UserDataManager::GetStringForkey("Usuario.Nombre", ""), "li")
        << "the first field was validated";
    h.StepSeconds(0.3);
    EXPECT_FALSE(kb->gameObject()->activeSelf()) << "the keyboard stays down";
    EXPECT_EQ(UIKeyboard::currentInputField(), phone);
    Tap(phone);
    EXPECT_TRUE(kb->gameObject()->activeSelf());
    EXPECT_TRUE(kb->numericRoot->activeSelf());
}

TEST_F(KeyboardTest, ALongPressOpensTheAccentsAndTheReleaseTypesTheOneUnderTheFinger) {
    Tap(name);
    h.StepSeconds(0.3);
    KeyboardKey* e = Key(U'e');
    // A hold of 0.2 seconds is still a plain press, while the 0.3 seconds used below open the
    // popup, so the limit lies between the two.
    Press(e, 0.2);
    EXPECT_EQ(name->text(), "e");
    EXPECT_FALSE(e->specialCharsRoot->activeSelf());

    engine::PointerEventData ev;
    e->OnPointerDown(ev);
    h.StepSeconds(0.3);
    EXPECT_TRUE(e->specialCharsRoot->activeSelf());
    EXPECT_TRUE(kb->dimmer->gameObject()->activeSelf());
    auto* acute = e->specialCharsRoot->GetChild(0)->GetComponent<SpecialKeyboardKey>();
    // The finger is still down on e when it enters the accent, which starts to grow towards a
    // scale above 1.1.
    acute->OnPointerEnter(ev);
    h.StepSeconds(0.2);
    EXPECT_GT(acute->transform().localScale.x, 1.1f);
    // The release goes to the key that was first pressed, not to the accent. It types é in place
    // of e, so the text grows from "e" to "eé" by one character.
    e->OnPointerUp(ev);
    EXPECT_EQ(name->text(), "eé");
    EXPECT_FALSE(e->specialCharsRoot->activeSelf());
    EXPECT_FLOAT_EQ(acute->transform().localScale.x, 1) << "reset on release";
    // The popup closes on release, but the dimmer needs time to go.
    h.StepSeconds(0.3);
    EXPECT_FALSE(kb->dimmer->gameObject()->activeSelf());

    // Onto an accent and off it again: the plain vowel.
    e->OnPointerDown(ev);
    h.StepSeconds(0.3);
    acute->OnPointerEnter(ev);
    acute->OnPointerExit(ev);
    e->OnPointerUp(ev);
    EXPECT_EQ(name->text(), "eée");
}

TEST_F(KeyboardTest, ALongPressDuringTheSlideDoesNotLeaveTheKeyboardHalfWay) {
    Tap(name);
    // After 0.1 seconds the panel is still on its way up. The hold then opens the popup in the
    // middle of the slide, and the panel must still end at its rest position.
    h.StepSeconds(0.1);
    engine::PointerEventData ev;
    Key(U'a')->OnPointerDown(ev);
    h.StepSeconds(0.3);
    Key(U'a')->OnPointerUp(ev);
    h.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(kb->root->rectTransform()->anchoredPosition.y, kb->restPosition().y);
}

TEST_F(KeyboardTest, BiggerKeysRebuildOnlyThePanelTheFieldUses) {
    // The count must be the same after the rebuild: the replaced keys leave the list as the new
    // ones enter it.
    const std::size_t before = kb->builtKeys().size();
    name->ChangeKeyboardSize = true;
    Tap(name);
    EXPECT_EQ(kb->builtKeys().size(), before);
    // Keys are looked up again after the tap, since the rebuild replaces the letter keys and a
    // pointer taken earlier would refer to an old one.
    EXPECT_FLOAT_EQ(Key(U'q')->rectTransform()->sizeDelta.x, 57);
    EXPECT_FLOAT_EQ(Key(U'q')->rectTransform()->sizeDelta.y, 120);
    EXPECT_FLOAT_EQ(Key(U'7', true)->rectTransform()->sizeDelta.x, 88) << "the numeric pad keeps its keys";
    ASSERT_NE(kb->shift(), nullptr);
    Type(U"x");
    Press(Key(UIKeyboard::kEnter));
    EXPECT_EQ(name->text(), "x");
    EXPECT_EQ(UIKeyboard::currentInputField(), nullptr) << "the new enter key works";
}

TEST_F(KeyboardTest, TheListenersAndTheLessonHooksReachTheKeyboard) {
    std::u32string heard;
    // The returned id is what removes the listener, so the c typed after the removal is not heard.
    int id = UIKeyboard::AddCharInputListener([&](char32_t c) { heard += c; });
    KeyboardHooks::Show(name);
    EXPECT_EQ(UIKeyboard::currentInputField(), name);
    Type(U"ab");
    UIKeyboard::RemoveCharInputListener(id);
    Type(U"c");
    EXPECT_EQ(heard, U"ab");
    KeyboardHooks::DisableEnter();
    EXPECT_FALSE(Key(UIKeyboard::kEnter)->control()->interactable);
    KeyboardHooks::EnableEnter();
    EXPECT_TRUE(Key(UIKeyboard::kEnter)->control()->interactable);
}

TEST_F(KeyboardTest, CueEffectsStartAndEndTheInput) {
    auto* start = name->gameObject()->AddComponent<CueEffectStartTextInput>();
    auto* endObj = h.Create("End");
    endObj->AddComponent<CueEffectEndTextInput>();
    // No target was set on the start effect; within this frame it takes the input field on its own
    // object.
    h.StepFrames(1);
    EXPECT_EQ(start->targetInputField.get(), name) << "its own object's field";
    engine::SendMessage(name->gameObject(), "CueIn", engine::Receiver::Required);
    EXPECT_EQ(UIKeyboard::currentInputField(), name);
    EXPECT_TRUE(kb->gameObject()->activeSelf());
    h.StepSeconds(0.3);
    engine::SendMessage(endObj, "CueIn", engine::Receiver::Required);
    // Ending the input starts the slide out, so the keyboard is inactive only after this wait.
    h.StepSeconds(0.3);
    EXPECT_FALSE(kb->gameObject()->activeSelf());
}

} // namespace
