// The municipality suggestions of the wheels demo scene, typed on the app's keyboard.
#include "textentry/MunicipalitiesList.h"
#include "textentry/CustomInputField.h"
#include "textentry/KeyboardKey.h"
#include "textentry/TextButton.h"
#include "textentry/UIKeyboard.h"
#include "textentry/Utf8Chars.h"

#include "userdata/UserDataManager.h"

#include "engine/core/SceneObject.h"
#include "engine/device/Input.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

using namespace Tovra::Framework;

namespace {

// Checks the name matching first through static functions on plain strings, then through the
// suggestion list of a loaded scene. In the scene, characters go to the keyboard, which changes
// the current field and tells the list; the list matches the field's whole text, rebuilds its
// buttons and decides whether enter can be used. The field must be the current input for this to
// work, so the fixture taps it before each test. Replaced buttons stay in the scene until the
// frame ends, which is why some checks step a frame first.
TEST(MunicipalityNames, AccentsGoOnlyFromLowerCaseVowelsAndEnye) {
    EXPECT_EQ(MunicipalitiesList::RevomeAccents("áéíóúñ"), "aeioun");
    EXPECT_EQ(MunicipalitiesList::RevomeAccents("San Jerónimo"), "San Jeronimo");
    // Upper case accented letters and ü pass through unchanged, in contrast to lower case á or ñ.
    EXPECT_EQ(MunicipalitiesList::RevomeAccents("ÁÉÑü güe"), "ÁÉÑü güe");
}

TEST(MunicipalityNames, MatchesIgnoreCaseAndAccentsSkipStarredAndRepeatedNames) {
    // The starred name and the second "Santa Fe" must not come back, and the results keep the
    // order of this list.
    const std::vector<std::string> names{"Ángeles", "Santa Fe", "*San Oculto", "San José", "Santa Fe",
                                         "Cabañas", "Sanare",   "Güinope",     "Olanchito"};
    struct Case {
        const char* typed;
        std::vector<std::string> expected;
    };
    // "angel" finds "Ángeles" only if the name is put in lower case before its accents go, because
    // RevomeAccents leaves Á alone. Empty text gives all seven usable names, so the limit of four
    // suggestions is not applied here.
    for (const Case& c :
         {Case{"san", {"Santa Fe", "San José", "Sanare"}}, Case{"SAN J", {"San José"}},
          Case{"san jose", {"San José"}}, Case{"angel", {"Ángeles"}}, Case{"caban", {"Cabañas"}},
          // The typed text keeps its accents, the names lose theirs.
          Case{"á", {}}, Case{"san josé", {}},
          // ü stays: only its own letter matches.
          Case{"gui", {}}, Case{"gü", {"Güinope"}}, Case{"oculto", {}},
          Case{"", {"Ángeles", "Santa Fe", "San José", "Cabañas", "Sanare", "Güinope", "Olanchito"}}})
        EXPECT_EQ(MunicipalitiesList::Matches(names, c.typed), c.expected) << c.typed;
}

struct MunicipalitiesListTest : ::testing::Test {
    engine::testing::Harness h;
    UIKeyboard* kb = nullptr;
    CustomInputField* field = nullptr;
    MunicipalitiesList* list = nullptr;

    void SetUp() override {
        UIKeyboard::shiftState = UIKeyboard::EShiftState::Off;
        ASSERT_TRUE(h.LoadScene("Wheels Demo"));
        h.StepFrames(2);
        kb = UIKeyboard::instance.get();
        field = h.Find("Canvas/MunicipalityField")->GetComponent<CustomInputField>();
        list = h.Find("Canvas/Suggestions")->GetComponent<MunicipalitiesList>();
        ASSERT_TRUE(kb && field && list);
        engine::PointerEventData e;
        // Without this tap there would be no current field, and the list ignores characters typed
        // while its field is not the current one.
        field->OnPointerDown(e);
        field->OnPointerUp(e);
        ASSERT_EQ(UIKeyboard::currentInputField(), field);
    }

    void Type(const std::string& text) {
        // Characters go straight to the keyboard's input, past the keys, so neither shift nor
        // greyed keys play a part. Decoding first makes ó one character instead of two bytes.
        for (char32_t c : Utf8Chars::Decode(text))
            UIKeyboard::InputChar(c);
    }
    // Reads the labels from the list's own buttons rather than from the children of the scene
    // object, which can still include replaced ones.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        for (const auto& b : list->shownButtons())
            out.push_back(b->GetComponentInChildren<engine::Text>()->text);
        return out;
    }
    bool EnterUsable() { return kb->FindKey(UIKeyboard::kEnter)->control()->interactable; }
};

TEST_F(MunicipalitiesListTest, TypingListsAtMostFourNamesInListOrder) {
    Type("san");
    EXPECT_EQ(field->text(), "san");
    // "Santa Rosa de Copán" matches too but falls outside the four, and "San Jerónimo" coming last
    // shows that the names are not sorted.
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"San Francisco", "Santa Fe", "Santa Rosa de Aguán", "San Jerónimo"}));
    EXPECT_FALSE(EnterUsable());
    auto root = h.Find("Canvas/Suggestions");
    // Typing three letters rebuilt the list three times, so a frame must pass before just the last
    // four buttons are left.
    h.StepFrames(1);
    ASSERT_EQ(root->childCount(), 4);
    // One under the other, each wired to the field.
    const auto& buttons = list->shownButtons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->transform().parent()->gameObject(), root);
        // Rows are 56 apart going down, so the four buttons sit at 0, -56, -112 and -168.
        EXPECT_FLOAT_EQ(buttons[i]->rectTransform()->anchoredPosition.y, -56.0f * static_cast<float>(i));
        EXPECT_EQ(buttons[i]->GetComponent<TextButton>()->inputField.get(), field);
    }
    // Every character rebuilds the list; the old suggestions go at the end of the frame.
    Type(" jer");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"San Jerónimo"}));
    h.StepFrames(1);
    EXPECT_EQ(root->childCount(), 1);
    // Backspace rebuilds the list as well: "san jer" shrinks to "san " and the suggestions grow
    // from one back to four.
    UIKeyboard::InputChar(UIKeyboard::kBackspace);
    UIKeyboard::InputChar(UIKeyboard::kBackspace);
    UIKeyboard::InputChar(UIKeyboard::kBackspace);
    EXPECT_EQ(field->text(), "san ");
    EXPECT_EQ(Shown().size(), 4u);
}

TEST_F(MunicipalitiesListTest, RepeatedNamesAreListedOnceAndAccentedTypingMatchesNothing) {
    Type("El P");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"El Porvenir", "El Paraíso", "El Progreso"}));
    field->SetText("");
    Type("á");
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(EnterUsable());
    // The buttons from "El P" are still in the scene until this frame ends, although the list
    // already shows none.
    h.StepFrames(1);
    EXPECT_EQ(h.Find("Canvas/Suggestions")->childCount(), 0);
}

TEST_F(MunicipalitiesListTest, EnterIsUsableOnlyForAnExactName) {
    struct Case {
        const char* typed;
        bool enter;
    };
    for (Case c : {Case{"Santa Fe", true}, Case{"santa fe", false}, Case{"SANTA FE", false},
                   Case{"Santa F", false}, Case{"Juticalpa", true},
                   // An accented name cannot be typed to a match (typed accents match nothing); its
                   // suggestion is the way in.
                   Case{"Concepción", false}, Case{"Concepcion", false}}) {
        // Clears the text of the case before, since typing adds to what the field holds.
        field->SetText("");
        Type(c.typed);
        // Case counts here although it does not for the suggestions: "santa fe" matches a name but
        // leaves enter unusable, as does the unfinished "Santa F".
        EXPECT_EQ(EnterUsable(), c.enter) << c.typed;
    }
}

TEST_F(MunicipalitiesListTest, APressedSuggestionFillsTheFieldAndEnterStoresIt) {
    Type("juti");
    ASSERT_EQ(Shown(), (std::vector<std::string>{"Jutiapa", "Juticalpa"}));
    EXPECT_FALSE(EnterUsable());
    engine::PointerEventData e;
    // The pointer going down is enough to fill the field. Enter becomes usable right away, with no
    // further character typed.
    list->shownButtons()[1]->GetComponent<TextButton>()->OnPointerDown(e);
    EXPECT_EQ(field->text(), "Juticalpa");
    EXPECT_TRUE(EnterUsable());
    // The suggestions stay until the next typed character.
    EXPECT_EQ(Shown().size(), 2u);
}

TEST_F(MunicipalitiesListTest, CharactersTypedWhileDisabledOrIntoAnotherFieldAreIgnored) {
    Type("san");
    ASSERT_EQ(Shown().size(), 4u);
    list->SetEnabled(false);
    // The keyboard still types into the field while the list is disabled, so the text becomes
    // "santa r" and the four old suggestions stay as they were.
    Type("ta r");
    EXPECT_EQ(field->text(), "santa r");
    EXPECT_EQ(Shown().size(), 4u) << "no listener while disabled";
    list->SetEnabled(true);
    // One heard character is enough to catch up: the list matches the whole text "santa ro",
    // including what was typed while it was disabled.
    Type("o");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Santa Rosa de Aguán", "Santa Rosa de Copán"}));
    // Once the keyboard types elsewhere (here: nowhere), its characters leave the list alone.
    UIKeyboard::EndInput();
    ASSERT_EQ(UIKeyboard::currentInputField(), nullptr);
    field->SetText("x");
    // Called directly to get past the keyboard. With no current field the call must change
    // nothing, so the two suggestions stay even though the text is now "x".
    list->OnCharInput(U'x');
    EXPECT_EQ(Shown().size(), 2u);
}

} // namespace
