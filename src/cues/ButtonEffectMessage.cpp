#include "cues/ButtonEffectMessage.h"

namespace Tovra::Framework {

TOVRA_REGISTER_TYPE(ButtonEffectMessage, "Tovra.Framework.ButtonEffectMessage");

void ButtonEffectMessage::Register(engine::TypeBuilder<ButtonEffectMessage>& t) {
    t.Base<engine::Component>();
    t.Setting("messages", &ButtonEffectMessage::messages);
    t.Message("OnPointerDown",
              static_cast<void (ButtonEffectMessage::*)()>(&ButtonEffectMessage::OnPointerDown));
}

void ButtonEffectMessage::OnPointerDown() {
    // A copy: a message may deactivate or destroy this very button.
    std::vector<::Message> list = messages;
    for (auto& m : list)
        m.Send();
}

} // namespace Tovra::Framework
