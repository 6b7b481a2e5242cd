#pragma once

#include "engine/core/Type.h"

#include <string_view>

namespace engine {

class SceneObject;
class Component;

enum class Receiver { Optional, Required };

// Calls the named method on one component; false when its type registered no such method.
bool CallMessage(Component* c, std::string_view name, const MessageArg& arg);

// Calls the named method on every component of the object that registered it, synchronously.
// Inactive objects receive nothing. A required message that nobody answers is logged as an error.
// Returns whether any component answered.
bool SendMessage(SceneObject* obj, std::string_view name, Receiver receiver = Receiver::Required,
                 const MessageArg& arg = {});
// The object and all its active descendants, in hierarchy order.
bool BroadcastMessage(SceneObject* obj, std::string_view name, Receiver receiver = Receiver::Required,
                      const MessageArg& arg = {});

template <class A>
bool SendMessage(SceneObject* obj, std::string_view name, const A& value,
                 Receiver receiver = Receiver::Required) {
    return SendMessage(obj, name, receiver, MessageArg::Of(value));
}

} // namespace engine
