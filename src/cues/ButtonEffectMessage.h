#pragma once

#include "cues/Message.h"
#include "engine/core/Component.h"

#include <vector>

namespace Tovra::Framework {

// Sends its messages, in order and in the same frame, when the pointer goes down on its object.
class ButtonEffectMessage : public engine::Component {
public:
    std::vector<::Message> messages;

    void OnPointerDown();

    static void Register(engine::TypeBuilder<ButtonEffectMessage>& t);
};

} // namespace Tovra::Framework
