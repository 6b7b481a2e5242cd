#pragma once

#include "audio/EnhancedAudioClip.h"
#include "audio/OptimizedGameObject.h"
#include "engine/ui/PointerEvents.h"

#include <functional>
#include <string>

namespace engine {
struct MailMessage;
struct SmtpResult;
} // namespace engine

namespace Tovra::Framework {
class CustomInputField;
}

// What the two e-mail buttons share: the typed address, the subject and body, the sound once the mail
// has gone, and a button that takes no second press while its mail is out (its graphic stops being
// a raycast target). The mail's end may come on the SMTP client's thread, so it only sets the flags
// that Update acts on.
class ButtonEffectSendEmailBase : public OptimizedGameObject, public engine::IPointerUpHandler {
public:
    EnhancedAudioClip emailSentSFX;
    engine::Ref<Tovra::Framework::CustomInputField> emailAdress;
    std::string subject;
    std::string body;

    bool playSentSFX = false;
    bool setInteractable = false;

    void OnPointerUp(engine::PointerEventData&) override { OnPointerUp(); }
    virtual void OnPointerUp() = 0;

    static void Register(engine::TypeBuilder<ButtonEffectSendEmailBase>& t);

protected:
    void Update() override;

    // The press begins: the on-screen keyboard goes (the address stays in its field), the button takes
    // no further press, and the typed address comes back without its trailing white space.
    std::string TakeAddress();
    // Whether the button's graphic takes presses.
    void SetPressable(bool pressable);
    // A mail's end: logged; once it has gone, `whenSent` runs and the sound is due; the button is
    // pressable again. `self` may be gone by then.
    static void MailEnded(const engine::Ref<ButtonEffectSendEmailBase>& self, const engine::MailMessage& mail,
                          const engine::SmtpResult& e, const std::function<void()>& whenSent = {});
};
