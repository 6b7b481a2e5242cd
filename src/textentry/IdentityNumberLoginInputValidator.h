#pragma once

#include "textentry/InputValidators.h"

namespace Tovra::Framework {

// The first step of a two-step sign-in: a 13-character identity number that the device's file or
// the backend signs in. Accepted, it only plays OK: the password field decides whether the menu
// opens, so the identity number alone never lets anyone in.
class IdentityNumberLoginInputValidator : public SignInValidatorBase {
public:
    static constexpr int kIdentityLength = 13;

    void ValidateInput(const std::string& text) override;
    static void Register(engine::TypeBuilder<IdentityNumberLoginInputValidator>& t);
};

} // namespace Tovra::Framework
