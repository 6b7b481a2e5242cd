/*
 * Checks the length of the typed identity number, then asks TovraApp to sign it in and turns the
 * answer into a sound.
 */
#include "textentry/IdentityNumberLoginInputValidator.h"

#include "textentry/Utf8Chars.h"

#include "core/TovraApp.h"
#include "userdata/BackendResults.h"

namespace Tovra::Framework {

TOVRA_REGISTER_TYPE(IdentityNumberLoginInputValidator, "Tovra.Framework.IdentityNumberLoginInputValidator");

void IdentityNumberLoginInputValidator::Register(engine::TypeBuilder<IdentityNumberLoginInputValidator>& t) {
    t.Base<SignInValidatorBase>();
}

void IdentityNumberLoginInputValidator::ValidateInput(const std::string& text) {
    // Counts characters, not bytes, and a wrong length ends here without a sign-in request.
    if (static_cast<int>(Utf8Chars::Count(text)) != kIdentityLength) {
        Error();
        return;
    }
    Managers::TovraApp::UserLogin(
        text, engine::WhileAlive(this, [](IdentityNumberLoginInputValidator& self, UserLoginResult r) {
            if (r.s == static_cast<int>(EUserLoginResult::Ok))
                self.OK();
            else if (!self.AnsweredUnreadable(r, self.validationErrorSFX))
                self.Error();
        }));
}

} // namespace Tovra::Framework
