#pragma once

#include "audio/OptimizedGameObject.h"

#include <string>

class UserLoginResult;

namespace Tovra::Framework {

class CustomInputField;

// Checks the text of the field on its object when input ends, plays an OK or an error sound and
// stores good text in the signed-in user's data under its key. The base check is the field's length
// limits.
class InputValidatorBase : public OptimizedGameObject {
public:
    std::string key;
    bool isPersistent = true;
    EnhancedAudioClip validationOKSFX;
    EnhancedAudioClip validationErrorSFX;
    engine::Ref<CustomInputField> customInputField;

    virtual void ValidateInput(const std::string& text);

    void OnDisable() override;
    static void Register(engine::TypeBuilder<InputValidatorBase>& t);

protected:
    void OK() { Play(validationOKSFX); }
    void Error() { Play(validationErrorSFX); }
    void Play(const EnhancedAudioClip& clip);
    void Store(const std::string& value) const;
    void RemoveIfNotPersistent() const;
};

// Empty, or holding both "@" and ".".
class EmailInputValidator : public InputValidatorBase {
public:
    void ValidateInput(const std::string& text) override;
    static void Register(engine::TypeBuilder<EmailInputValidator>& t);
};

// A whole number above zero.
class HBCChildCountValidator : public InputValidatorBase {
public:
    void ValidateInput(const std::string& text) override;
    static void Register(engine::TypeBuilder<HBCChildCountValidator>& t);
};

// Exactly 13 characters.
class IdentityNumberInputValidator : public InputValidatorBase {
public:
    void ValidateInput(const std::string& text) override;
    static void Register(engine::TypeBuilder<IdentityNumberInputValidator>& t);
};

// Always OK; a listed municipality stores its position in the settings' list.
class MunicipalityInputValidator : public InputValidatorBase {
public:
    void ValidateInput(const std::string& text) override;
    static void Register(engine::TypeBuilder<MunicipalityInputValidator>& t);
};

// The confirmation of a password typed before (under passwordKey).
class PasswordInputValidator : public InputValidatorBase {
public:
    std::string passwordKey;
    void ValidateInput(const std::string& text) override;
    static void Register(engine::TypeBuilder<PasswordInputValidator>& t);
};

// The validators that sign a learner in. A learner's file on this tablet that cannot be read
// answers unreadableFileSFX, whose messages tell the learner in words (the file is damaged; an adult
// can look at it in the diagnostics panel); a scene that sets none gets the validator's error sound.
class SignInValidatorBase : public InputValidatorBase {
public:
    EnhancedAudioClip unreadableFileSFX;
    static void Register(engine::TypeBuilder<SignInValidatorBase>& t);

protected:
    // True, with its sound (or the fallback) played, when the answer is that of an unreadable file.
    bool AnsweredUnreadable(const UserLoginResult& r, const EnhancedAudioClip& fallback);
};

// Signs in with the text as user id; accepted, the main menu opens.
class LoginInputValidator : public SignInValidatorBase {
public:
    engine::Ref<CustomInputField> inputField;
    EnhancedAudioClip userValidationErrorFX;
    void ValidateInput(const std::string& text) override;
    const std::string& lastUserID() const { return userID; }
    static void Register(engine::TypeBuilder<LoginInputValidator>& t);

private:
    std::string userID;
};

// A phone number within the settings' digit limits that the backend signs in.
class PhoneNumberLoginInputValidator : public SignInValidatorBase {
public:
    void ValidateInput(const std::string& text) override;
    static void Register(engine::TypeBuilder<PhoneNumberLoginInputValidator>& t);
};

// The password of the signed-in user; accepted, the main menu opens. Neither password is logged.
class PasswordLoginInputValidator : public InputValidatorBase {
public:
    EnhancedAudioClip passwordValidationErrorSFX;
    void ValidateInput(const std::string& text) override;
    static void Register(engine::TypeBuilder<PasswordLoginInputValidator>& t);
};

} // namespace Tovra::Framework
