#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"
#include "messages/Message.h"

#include <vector>

namespace Tovra::Framework {

// Sends its messages, in order and in the same frame, when the pointer goes down on its object.
class ButtonEffectMessage : public engine::Component, public engine::IPointerDownHandler {
public:
    std::vector<::Message> messages;

    void OnPointerDown();
    void OnPointerDown(engine::PointerEventData&) override { OnPointerDown(); }

    static void Register(engine::TypeBuilder<ButtonEffectMessage>& t);
};

} // namespace Tovra::Framework
