#pragma once

#include "media/ButtonEffectSendEmailBase.h"

// Mails the signed-in user's password, `body` followed directly by it, then closes `panel` with
// "CueOut". The password only goes to the e-mail address stored with that user: a typed address
// that is not that one is refused, so the button cannot hand a password to a stranger's mailbox.
class ButtonEffectSendEmailWithPassword : public ButtonEffectSendEmailBase {
public:
    engine::Ref<engine::SceneObject> panel;

    using ButtonEffectSendEmailBase::OnPointerUp;
    void OnPointerUp() override;

    static void Register(engine::TypeBuilder<ButtonEffectSendEmailWithPassword>& t);
};
