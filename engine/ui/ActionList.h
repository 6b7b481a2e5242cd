#pragma once

#include "engine/core/Object.h"
#include "engine/core/Type.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class SceneObject;

// One action configured in a scene: a named message to every component of the target object that
// registered the method (inactive objects included, as an authored action expects), with an optional
// text argument. "SetActive" with "true" or "false" switches the target object itself.
struct PersistentCall {
    Ref<SceneObject> target;
    std::string method;
    std::string argument;

    void Invoke() const;
    static void Register(TypeBuilder<PersistentCall>& t);
};

// A click-action list in two parts: the actions configured in the scene, and those code adds.
// Removing all listeners removes only the code-added ones; invoking runs a snapshot of both (scene
// actions first), so an action may change the list.
class ActionList {
public:
    std::vector<PersistentCall> persistentCalls;

    // Returns an id for RemoveListener.
    int AddListener(std::function<void()> fn);
    void RemoveListener(int id);
    void RemoveAllListeners();
    void Invoke() const;

    int GetPersistentEventCount() const { return static_cast<int>(persistentCalls.size()); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

private:
    struct Listener {
        int id;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
};

// In scene files a list is the array of its configured actions:
// [{"target": {"object": "panel"}, "method": "Show"}].
template <>
struct FieldCodec<ActionList> {
    static JsonValue Write(const ActionList& v, WriteContext& ctx) {
        return FieldCodec<std::vector<PersistentCall>>::Write(v.persistentCalls, ctx);
    }
    static void Read(ActionList& v, const JsonValue& j, ReadContext& ctx) {
        FieldCodec<std::vector<PersistentCall>>::Read(v.persistentCalls, j, ctx);
    }
};

} // namespace engine
