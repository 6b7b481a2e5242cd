// The two steps of signing in with an identity number: the number finds the learner (on the device
// offline) but opens nothing by itself; only the learner's own password does.
#include "textentry/CustomInputField.h"
#include "textentry/IdentityNumberLoginInputValidator.h"
#include "textentry/InputValidators.h"

#include "core/TovraApp.h"
#include "core/TovraSettings.h"
#include "userdata/TempUserData.h"
#include "userdata/TovraSaveCache.h"
#include "userdata/UserData.h"
#include "userdata/UserDataManager.h"

#include "engine/core/SceneManager.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

using namespace Tovra::Framework;

namespace {

// Nothing means no sound within the wait. Other is a sound that starts at neither of the two
// positions Make sets, so it is neither of the validator's own two clips.
enum class Heard { Nothing, OK, Error, Other };

struct SignInValidatorTest : ::testing::Test {
    engine::testing::Harness h;

    SignInValidatorTest() {
        Managers::TovraApp::Initialize(false);
        h.Create("App")->AddComponent<Managers::TovraApp>()->settings = std::make_shared<TovraSettings>();
        EnhancedAudioClip::current.reset();
    }

    template <class V>
    V* Make() {
        auto* v = h.Create("Validator")->AddComponent<V>();
        v->validationOKSFX.startTime = 1;
        v->validationErrorSFX.startTime = 2;
        return v;
    }
    // The sounds are told apart by their start positions; the sign-in answers a few frames later.
    Heard Run(InputValidatorBase* v, const std::string& text) {
        // The current clip is shared between runs. If it were not cleared, the sound of the run
        // before would end the wait at once and be taken for this answer.
        EnhancedAudioClip::current.reset();
        v->ValidateInput(text);
        h.StepUntil([] { return EnhancedAudioClip::current.has_value(); }, 2);
        if (!EnhancedAudioClip::current) return Heard::Nothing;
        float at = EnhancedAudioClip::current->startTime;
        return at == 1 ? Heard::OK : at == 2 ? Heard::Error : Heard::Other;
    }
    std::string SignedIn() { return UserDataManager::GetStringForkey("Usuario.NumeroIdentidad", ""); }
};

TEST_F(SignInValidatorTest, TheIdentityNumberSignsInFromTheDevicesFileAndOpensNothing) {
    UserData u("0801199512345");
    u.first_name = "Marta";
    u.password = "maiz25";
    ASSERT_TRUE(Managers::TovraSaveCache::SaveUserData(u));
    auto* v = Make<IdentityNumberLoginInputValidator>();
    const std::string scene = engine::SceneManager::ActiveSceneName();

    struct Case {
        std::string text;
        Heard heard;
        std::string signedIn;
    };
    // The failures come first because the stored number must stay empty until a sign-in succeeds.
    // The texts have 12 digits, 14 digits, 13 digits that were not saved above, and the 13 digits
    // that were.
    for (const Case& c :
         {Case{"080119951234", Heard::Error, ""}, Case{"08011995123456", Heard::Error, ""},
          Case{"0801199599999", Heard::Error, ""}, Case{"0801199512345", Heard::OK, "0801199512345"}}) {
        EXPECT_EQ(Run(v, c.text), c.heard) << c.text;
        EXPECT_EQ(SignedIn(), c.signedIn) << c.text;
    }
    EXPECT_EQ(UserDataManager::GetStringForkey("Usuario.Nombre", ""), "Marta");
    // Gives a scene change time to happen, so that an unwanted one would show in the name.
    h.StepFrames(3);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), scene) << "the password step is still to come";
}

TEST_F(SignInValidatorTest, AnEmptyPasswordNeverSignsInWhenNobodyIsSignedIn) {
    auto* v = Make<PasswordLoginInputValidator>();
    v->key = "Usuario.Contrasena";
    v->customInputField = engine::Ref<CustomInputField>(h.Create("Field")->AddComponent<CustomInputField>());
    // With nobody signed in the stored password reads as empty, not as missing, so a plain
    // comparison with the empty text typed would match. An empty entry therefore has to be refused
    // by itself.
    ASSERT_EQ(UserDataManager::GetStringForkey("Usuario.Contrasena", "<none>"), "");
    EXPECT_EQ(Run(v, ""), Heard::Other) << "the password's own error, not the way in";
}

} // namespace
