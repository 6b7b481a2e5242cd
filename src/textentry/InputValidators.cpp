/*
 * Judges the text of an input field and answers with a success or an error cue. The plain
 * validators then store accepted text, or a value derived from it, in the user's data under their
 * key. The sign-in validators instead hand the text to TovraApp::UserLogin and react in its
 * callback, sharing AnsweredUnreadable for a learner's file that can't be read. The password
 * sign-in makes no such call: it compares with the password already in the user's data, so an
 * earlier step must have put it there.
 */
#include "textentry/InputValidators.h"

#include "textentry/CustomInputField.h"
#include "textentry/Utf8Chars.h"

#include "core/TovraApp.h"
#include "userdata/BackendResults.h"
#include "userdata/TovraSaveCache.h"
#include "userdata/UserDataManager.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <charconv>

namespace Tovra::Framework {

TOVRA_REGISTER_TYPE(InputValidatorBase, "InputValidatorBase");
TOVRA_REGISTER_TYPE(EmailInputValidator, "EmailInputValidator");
TOVRA_REGISTER_TYPE(HBCChildCountValidator, "HBCChildCountValidator");
TOVRA_REGISTER_TYPE(IdentityNumberInputValidator, "IdentityNumberInputValidator");
TOVRA_REGISTER_TYPE(MunicipalityInputValidator, "MunicipalityInputValidator");
TOVRA_REGISTER_TYPE(PasswordInputValidator, "PasswordInputValidator");
TOVRA_REGISTER_TYPE(SignInValidatorBase, "Tovra.Framework.SignInValidatorBase");
TOVRA_REGISTER_TYPE(LoginInputValidator, "LoginInputValidator");
TOVRA_REGISTER_TYPE(PhoneNumberLoginInputValidator, "Tovra.Framework.PhoneNumberLoginInputValidator");
TOVRA_REGISTER_TYPE(PasswordLoginInputValidator, "Tovra.Framework.PasswordLoginInputValidator");

namespace {

// Must match the scene's name exactly; both validators that open the menu load it through this
// constant.
constexpr const char* kMainMenu = "03 Menu Principal";

} // namespace

void InputValidatorBase::Register(engine::TypeBuilder<InputValidatorBase>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("key", &InputValidatorBase::key);
    t.Setting("isPersistent", &InputValidatorBase::isPersistent);
    t.Setting("validationOKSFX", &InputValidatorBase::validationOKSFX);
    t.Setting("validationErrorSFX", &InputValidatorBase::validationErrorSFX);
    t.Setting("customInputField", &InputValidatorBase::customInputField);
}

void InputValidatorBase::Play(const EnhancedAudioClip& clip) {
    // The cue runs as a routine of this object, so on an inactive object it is skipped.
    if (gameObject()->activeInHierarchy()) StartRoutine(clip.CueIn(cachedAudio()), "CueIn");
}

void InputValidatorBase::Store(const std::string& value) const {
    // A validator without a key still checks and plays its cues but keeps nothing.
    if (!key.empty()) UserDataManager::SetValueForKey(key, value);
}

void InputValidatorBase::RemoveIfNotPersistent() const {
    if (!isPersistent && !key.empty() && UserDataManager::ContainsKey(key)) UserDataManager::RemoveKey(key);
}

void InputValidatorBase::OnDisable() {
    // A value that is not persistent lasts only as long as its validator stays enabled; a later
    // step that needs it must read it before then or have isPersistent set.
    RemoveIfNotPersistent();
}

void InputValidatorBase::ValidateInput(const std::string& text) {
    // The limits come from the linked field; with none linked, any text is accepted.
    if (const CustomInputField* field = customInputField.get()) {
        const auto n = static_cast<long long>(Utf8Chars::Count(text));
        // The extra one matches what CustomInputField::SetText lets in: minChars 3 and maxChars 9
        // accept 3 to 10 characters. The wide type keeps the addition from overflowing.
        if (n < field->minChars || n > static_cast<long long>(field->maxChars) + 1) {
            Error();
            return;
        }
    }
    OK();
    Store(text);
}

void EmailInputValidator::Register(engine::TypeBuilder<EmailInputValidator>& t) {
    t.Base<InputValidatorBase>();
}

void EmailInputValidator::ValidateInput(const std::string& text) {
    // The address is optional: empty text is accepted and stored as empty. Otherwise an "@" and a
    // "." must both occur, wherever they stand.
    if (text.empty() || (text.find('@') != std::string::npos && text.find('.') != std::string::npos)) {
        OK();
        Store(text);
    } else {
        Error();
    }
}

void HBCChildCountValidator::Register(engine::TypeBuilder<HBCChildCountValidator>& t) {
    t.Base<InputValidatorBase>();
}

void HBCChildCountValidator::ValidateInput(const std::string& text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reads "3a" as 3 and stops, so a leftover character has to reset the value. Empty
    // text, "0", negative numbers and numbers too large for int end as errors too.
    if (ec != std::errc() || end != text.data() + text.size()) value = 0;
    if (value > 0) {
        OK();
        Store(text);
    } else {
        Error();
    }
}

void IdentityNumberInputValidator::Register(engine::TypeBuilder<IdentityNumberInputValidator>& t) {
    t.Base<InputValidatorBase>();
}

void IdentityNumberInputValidator::ValidateInput(const std::string& text) {
    if (Utf8Chars::Count(text) != 13) {
        Error();
        return;
    }
    // Registering a number that already has a learner's file on this tablet would write the new
    // record over that learner's progress: that learner signs in instead.
    using Managers::TovraSaveCache;
    // The code is checked first, so a file name is built only from text that passes IsValidIdCode.
    if (TovraSaveCache::IsValidIdCode(text) &&
        engine::Files::Exists(engine::AppData::Path() + TovraSaveCache::GetUserDataFileName(text))) {
        // The message leaves out the number itself, which keeps it from the log.
        engine::Log::Warning(
            "A learner with this identity number is already on this device; sign in instead.");
        Error();
        return;
    }
    OK();
    Store(text);
}

void MunicipalityInputValidator::Register(engine::TypeBuilder<MunicipalityInputValidator>& t) {
    t.Base<InputValidatorBase>();
}

void MunicipalityInputValidator::ValidateInput(const std::string& text) {
    // Accepts whatever was chosen; the lookup below decides only whether something is stored.
    OK();
    const TovraSettings* settings = Managers::TovraApp::LoadedSettings();
    if (!settings) return;
    const auto names = settings->GetMunicipalities();
    auto at = std::find(names.begin(), names.end(), text);
    // Stores the position in the settings' list, not the name: the third municipality is kept as
    // "2". Reordering that list changes what stored values mean. A name not in the list leaves the
    // earlier value as it was.
    if (at != names.end()) Store(std::to_string(at - names.begin()));
}

void PasswordInputValidator::Register(engine::TypeBuilder<PasswordInputValidator>& t) {
    t.Base<InputValidatorBase>();
    t.Setting("passwordKey", &PasswordInputValidator::passwordKey);
}

void PasswordInputValidator::ValidateInput(const std::string& text) {
    // The first entry of the password, stored earlier under passwordKey; this field is the repeat
    // that must equal it.
    const std::string first = UserDataManager::GetStringForkey(passwordKey, "");
    if (text == first) {
        OK();
        if (!passwordKey.empty()) UserDataManager::SetValueForKey(passwordKey, text);
        Store(text);
    } else {
        // A mismatch also drops what an earlier matching attempt stored under this validator's own
        // key, unless it is persistent.
        RemoveIfNotPersistent();
        Error();
    }
}

void SignInValidatorBase::Register(engine::TypeBuilder<SignInValidatorBase>& t) {
    t.Base<InputValidatorBase>();
    t.Setting("unreadableFileSFX", &SignInValidatorBase::unreadableFileSFX);
}

// Returns true only when it has played a cue for the answer. For other results it stays silent and
// returns false, so the caller must play its own error.
bool SignInValidatorBase::AnsweredUnreadable(const UserLoginResult& r, const EnhancedAudioClip& fallback) {
    if (r.s != Managers::TovraSaveCache::kUnreadableFile) return false;
    // A cue may consist of messages alone, so a missing audio clip does not by itself mean that
    // nothing was set up.
    const bool set = unreadableFileSFX.audioClipSource || !unreadableFileSFX.playbackStartMessages.empty() ||
                     !unreadableFileSFX.playbackEndMessages.empty();
    Play(set ? unreadableFileSFX : fallback);
    return true;
}

void LoginInputValidator::Register(engine::TypeBuilder<LoginInputValidator>& t) {
    t.Base<SignInValidatorBase>();
    t.Setting("inputField", &LoginInputValidator::inputField);
    t.Setting("userValidationErrorFX", &LoginInputValidator::userValidationErrorFX);
}

void LoginInputValidator::ValidateInput(const std::string& text) {
    userID = text;
    // Captures nothing and works through self, the validator WhileAlive hands in, because the
    // answer arrives by callback and not within this call.
    auto answered = [](LoginInputValidator& self, UserLoginResult r) {
        if (r.s == 100) {
            self.OK();
            engine::SceneManager::LoadScene(kMainMenu);
        } else if (!self.AnsweredUnreadable(r, self.userValidationErrorFX)) {
            self.Play(self.userValidationErrorFX);
        }
    };
    Managers::TovraApp::UserLogin(text, engine::WhileAlive(this, answered));
}

void PhoneNumberLoginInputValidator::Register(engine::TypeBuilder<PhoneNumberLoginInputValidator>& t) {
    t.Base<SignInValidatorBase>();
}

void PhoneNumberLoginInputValidator::ValidateInput(const std::string& text) {
    const TovraSettings* settings = Managers::TovraApp::LoadedSettings();
    // Without loaded settings, the limits are those a newly made TovraSettings starts with.
    TovraSettings defaults;
    const int min = settings ? settings->minPhoneNumberDigits : defaults.minPhoneNumberDigits;
    const int max = settings ? settings->maxPhoneNumberDigits : defaults.maxPhoneNumberDigits;
    const auto n = static_cast<int>(Utf8Chars::Count(text));
    // Both limits are inclusive, and a number outside them never reaches UserLogin.
    if (n < min || n > max) {
        Error();
        return;
    }
    Managers::TovraApp::UserLogin(
        text, engine::WhileAlive(this, [](PhoneNumberLoginInputValidator& self, UserLoginResult r) {
            if (r.s == 100)
                self.OK();
            else if (!self.AnsweredUnreadable(r, self.validationErrorSFX))
                self.Error();
        }));
}

void PasswordLoginInputValidator::Register(engine::TypeBuilder<PasswordLoginInputValidator>& t) {
    t.Base<InputValidatorBase>();
    t.Setting("passwordValidationErrorSFX", &PasswordLoginInputValidator::passwordValidationErrorSFX);
}

void PasswordLoginInputValidator::ValidateInput(const std::string& text) {
    // The linked field is only tested for presence; the password itself comes in as text.
    if (!customInputField) {
        Error();
        return;
    }
    // Nobody signed in (or a user without a password) holds an empty password, which an empty
    // field would match: that is never a sign-in.
    const std::string stored = UserDataManager::GetStringForkey(key, "");
    if (!stored.empty() && text == stored) {
        OK();
        engine::SceneManager::LoadScene(kMainMenu);
    } else {
        // A wrong password has its own cue, apart from the general Error used above when no field
        // is linked.
        Play(passwordValidationErrorSFX);
    }
}

} // namespace Tovra::Framework
