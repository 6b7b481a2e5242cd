// The validators that run when input ends: which sound they play and what they store.
#include "textentry/CustomInputField.h"
#include "textentry/InputPanels.h"
#include "textentry/InputValidators.h"
#include "textentry/UIKeyboard.h"

#include "core/TovraApp.h"
#include "userdata/TovraSaveCache.h"
#include "userdata/UserData.h"
#include "userdata/UserDataManager.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

using namespace Tovra::Framework;
using Tovra::Framework::Managers::TovraSaveCache;

namespace {

// What a run was heard to play. Nothing means no clip became current; Other covers any start
// position besides 1 and 2, so a third sound can be told from the plain error.
enum class Heard { Nothing, OK, Error, Other };

struct InputValidatorTest : ::testing::Test {
    engine::testing::Harness h;

    // The current clip is static and outlives a test, so a sound from the previous one is dropped
    // here.
    void SetUp() override { EnhancedAudioClip::current.reset(); }

    // The sounds are told apart by their start positions.
    template <class V>
    V* Make(const char* key = "Usuario.Dato") {
        // Each validator sits on an object of its own but shares the default key, so one check can
        // serve several validators. The start positions 1 and 2 set here are what Run reads back.
        auto* v = h.Create("Validator")->AddComponent<V>();
        v->key = key;
        v->validationOKSFX.startTime = 1;
        v->validationErrorSFX.startTime = 2;
        return v;
    }
    // Clearing the clip first ties the answer to this call: a validator that plays nothing gives
    // Nothing, not the sound of the run before. The exact float comparison holds because 1 and 2
    // are stored without rounding.
    Heard Run(InputValidatorBase* v, const std::string& text) {
        EnhancedAudioClip::current.reset();
        v->ValidateInput(text);
        if (!EnhancedAudioClip::current) return Heard::Nothing;
        float at = EnhancedAudioClip::current->startTime;
        return at == 1 ? Heard::OK : at == 2 ? Heard::Error : Heard::Other;
    }
    std::string Stored(const char* key = "Usuario.Dato") {
        return UserDataManager::GetStringForkey(key, "<none>");
    }
    // Values sit in the static UserDataManager, not in the fixture, so a test removes them itself
    // before it checks that nothing was written.
    void Forget(const char* key = "Usuario.Dato") { UserDataManager::RemoveKey(key); }
};

// The refused texts sit close to the accepted ones: "3x" starts with a number but is not one
// throughout, and identity numbers of 12 and 14 digits surround the accepted 13.
TEST_F(InputValidatorTest, EachValidatorAcceptsItsOwnTextsAndStoresThemOnlyThen) {
    struct Case {
        const char* what;
        InputValidatorBase* v;
        std::string text;
        bool ok;
    };
    auto* email = Make<EmailInputValidator>();
    auto* children = Make<HBCChildCountValidator>();
    auto* identity = Make<IdentityNumberInputValidator>();
    for (const Case& c :
         {Case{"email", email, "", true}, Case{"email", email, "ana@correo.hn", true},
          Case{"email", email, "ana@correo", false}, Case{"email", email, "ana.correo", false},
          Case{"children", children, "3", true}, Case{"children", children, "0", false},
          Case{"children", children, "-2", false}, Case{"children", children, "abc", false},
          Case{"children", children, "3x", false}, Case{"identity", identity, "0801199912345", true},
          Case{"identity", identity, "080119991234", false},
          Case{"identity", identity, "08011999123456", false}}) {
        // Without this a refused text would still find what the accepted case before it had
        // stored.
        Forget();
        EXPECT_EQ(Run(c.v, c.text), c.ok ? Heard::OK : Heard::Error) << c.what << " '" << c.text << "'";
        EXPECT_EQ(Stored(), c.ok ? c.text : "<none>") << c.what << " '" << c.text << "'";
    }
}

TEST_F(InputValidatorTest, ANumberThatAlreadyHasALearnersFileOnTheDeviceIsNotRegisteredAgain) {
    UserData known("0801199955555");
    known.first_name = "Rosa";
    // The saved file is what makes the number known, so it must exist before the validator runs.
    ASSERT_TRUE(TovraSaveCache::SaveUserData(known));
    // Contents taken before any validation, to compare at the end and show that neither the
    // refusal nor the next registration rewrote the learner's file.
    const std::string before =
        engine::Files::Read(engine::AppData::Path() + TovraSaveCache::GetUserDataFileName(known.id_code))
            .value_or("");
    auto* identity = Make<IdentityNumberInputValidator>();
    Forget();
    EXPECT_EQ(Run(identity, "0801199955555"), Heard::Error);
    EXPECT_EQ(Stored(), "<none>");
    // The number has the right 13 digits, so the log line shows that the refusal came from the
    // existing file and not from the length.
    EXPECT_TRUE(engine::Log::Contains("already on this device"));
    EXPECT_EQ(Run(identity, "0801199966666"), Heard::OK) << "a new number still registers";
    EXPECT_EQ(
        engine::Files::Read(engine::AppData::Path() + TovraSaveCache::GetUserDataFileName(known.id_code))
            .value_or(""),
        before);
}

TEST_F(InputValidatorTest, TheBaseCheckUsesTheFieldsLimitsWithOneCharacterOfSlack) {
    auto* field = h.Create("Field")->AddComponent<CustomInputField>();
    field->minChars = 4;
    field->maxChars = 10;
    auto* v = Make<InputValidatorBase>();
    v->customInputField = engine::Ref<CustomInputField>(field);
    // The lengths on both sides of each limit: 3 is below minChars 4, 11 is maxChars 10 plus the
    // one of slack, and 12 is past it.
    for (int n : {3, 4, 11, 12}) {
        Forget();
        const bool ok = n >= 4 && n <= 11;
        EXPECT_EQ(Run(v, std::string(static_cast<std::size_t>(n), 'a')), ok ? Heard::OK : Heard::Error) << n;
        EXPECT_EQ(Stored() != "<none>", ok) << n;
    }
    // Without the field even a length of 0 passes, though the minimum was 4 a moment ago.
    v->customInputField.Reset();
    EXPECT_EQ(Run(v, ""), Heard::OK) << "no field, no limits";
    v->key.clear();
    // The earlier accepted run used the default key, so it is removed first; otherwise the last
    // check could find that value.
    Forget();
    EXPECT_EQ(Run(v, "x"), Heard::OK);
    EXPECT_EQ(Stored(), "<none>") << "an empty key stores nothing";
}

TEST_F(InputValidatorTest, AMunicipalityIsAlwaysOKAndStoresItsPositionWhenListed) {
    auto* app = h.Create("App")->AddComponent<Managers::TovraApp>();
    app->settings = std::make_shared<TovraSettings>();
    app->settings->municipallitiesText = std::make_shared<engine::TextAsset>();
    // One name per line, counted from 0: Comayagua is 0 and Danlí is 1, the position expected
    // below.
    app->settings->municipallitiesText->text = "Comayagua\nDanlí\nTegucigalpa\n";
    auto* v = Make<MunicipalityInputValidator>("Usuario.Municipio");
    Forget("Usuario.Municipio");
    EXPECT_EQ(Run(v, "Danlí"), Heard::OK);
    EXPECT_EQ(Stored("Usuario.Municipio"), "1");
    Forget("Usuario.Municipio");
    // Lower case and a missing accent are enough to match no line. The sound is still OK, so only
    // the absent key shows that the name was not listed.
    EXPECT_EQ(Run(v, "danli"), Heard::OK);
    EXPECT_EQ(Stored("Usuario.Municipio"), "<none>");
}

TEST_F(InputValidatorTest, ADifferentPasswordConfirmationTakesANonPersistentKeyBackOut) {
    UserDataManager::SetValueForKey("Registro.Clave", "s3creta");
    auto* v = Make<PasswordInputValidator>("Registro.Confirmada");
    v->passwordKey = "Registro.Clave";
    v->isPersistent = false;
    EXPECT_EQ(Run(v, "s3creta"), Heard::OK);
    EXPECT_EQ(Stored("Registro.Confirmada"), "s3creta");
    // The failed confirmation removes what the successful one stored, while the password it is
    // compared with stays.
    EXPECT_EQ(Run(v, "otra"), Heard::Error);
    EXPECT_EQ(Stored("Registro.Confirmada"), "<none>");
    EXPECT_EQ(Stored("Registro.Clave"), "s3creta");
    // Disabled, a non-persistent validator removes what it stored.
    EXPECT_EQ(Run(v, "s3creta"), Heard::OK);
    // No validation runs here; switching the object off is enough to take the key out.
    v->gameObject()->SetActive(false);
    EXPECT_EQ(Stored("Registro.Confirmada"), "<none>");
    Forget("Registro.Clave");
}

TEST_F(InputValidatorTest, ThePasswordSignInNeedsItsFieldAndNeverLogsThePasswords) {
    UserDataManager::SetValueForKey("Usuario.Contrasena", "pw-guardada");
    auto* v = Make<PasswordLoginInputValidator>("Usuario.Contrasena");
    // A third start position, which Run reports as Other, separates this sound from the plain
    // error.
    v->passwordValidationErrorSFX.startTime = 3;
    // The text equals the stored password and still fails, so a missing field decides before the
    // comparison matters.
    EXPECT_EQ(Run(v, "pw-guardada"), Heard::Error) << "no field: the plain error, whatever the text";
    v->customInputField = engine::Ref<CustomInputField>(h.Create("Field")->AddComponent<CustomInputField>());
    EXPECT_EQ(Run(v, "pw-tecleada"), Heard::Other) << "the password's own error sound";
    // The stored and the typed password differ, so each can be searched for in the log separately.
    EXPECT_FALSE(h.LogContains("pw-guardada"));
    EXPECT_FALSE(h.LogContains("pw-tecleada"));
    Forget("Usuario.Contrasena");
}

TEST_F(InputValidatorTest, APhoneSignInOutsideTheDigitLimitsIsRefusedAtOnce) {
    auto* app = h.Create("App")->AddComponent<Managers::TovraApp>();
    app->settings = std::make_shared<TovraSettings>();
    // Equal limits leave 8 as the one allowed length, so 7 and 9 digits fail on either side. No
    // frames are stepped, so the error must sound within the call itself.
    app->settings->minPhoneNumberDigits = 8;
    app->settings->maxPhoneNumberDigits = 8;
    auto* v = Make<PhoneNumberLoginInputValidator>();
    EXPECT_EQ(Run(v, "1234567"), Heard::Error);
    EXPECT_EQ(Run(v, "123456789"), Heard::Error);
}

// Enter on a panel's fields, through the keyboard (no keys needed: characters go in directly).
TEST_F(InputValidatorTest, EnterMovesThroughAPanelAndTheLastEmptyFieldTakesItsDefault) {
    ASSERT_TRUE(h.LoadScene("Keyboard Demo"));
    h.StepFrames(2);
    auto* panelObj = h.Create("Panel");
    auto* panel = panelObj->AddComponent<PracticeInputPanel>();
    panel->startsHidden = false;
    auto* big = h.Create("Big")->AddComponent<engine::Text>();
    panel->bigLabel = engine::Ref<engine::Text>(big);
    auto* a = h.Create("A", panelObj)->AddComponent<CustomInputField>();
    auto* b = h.Create("B", panelObj)->AddComponent<CustomInputField>();
    b->DefaultValue = "0";
    // The order of this list is the order in which Enter moves: A, then B.
    panel->inputFields = {engine::Ref<engine::Component>(a), engine::Ref<engine::Component>(b)};
    // The fields are listed before these frames because by their end each must know its panel, as
    // the next check shows for B.
    h.StepFrames(2);
    ASSERT_EQ(b->inputPanel.get(), panel);
    UIKeyboard::Show(a);
    UIKeyboard::InputChar(U'5');
    UIKeyboard::InputChar(UIKeyboard::kEnter);
    EXPECT_EQ(UIKeyboard::currentInputField(), b);
    // B is still empty, so this Enter fills in "0" before the panel validates it. A keeps its "5",
    // and with no field after B the input ends.
    UIKeyboard::InputChar(UIKeyboard::kEnter);
    EXPECT_EQ(b->text(), "0");
    EXPECT_EQ(big->text, "0") << "the panel validated the last field";
    EXPECT_EQ(a->text(), "5");
    EXPECT_EQ(UIKeyboard::currentInputField(), nullptr);
}

} // namespace
