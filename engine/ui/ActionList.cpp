/*
 * Runs the actions behind a click: first the calls configured in the scene, then the functions
 * added by code. A configured call either switches its target object on or off or sends a named
 * message to the object's components. Each call and each listener has its own try block, so one
 * that throws a std::exception is logged and the rest still run.
 */
#include "engine/ui/ActionList.h"

#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/SceneObject.h"

#include <exception>

namespace engine {

TOVRA_REGISTER_TYPE(PersistentCall, "engine.ui.PersistentCall");

void PersistentCall::Register(TypeBuilder<PersistentCall>& t) {
    t.Setting("target", &PersistentCall::target);
    t.Setting("method", &PersistentCall::method);
    t.Setting("argument", &PersistentCall::argument);
}

void PersistentCall::Invoke() const {
    SceneObject* obj = target.get();
    if (!obj || method.empty()) return;
    if (method == "SetActive") {
        // Only the exact texts "false" and "0" switch the object off; "true", "1" and even "False"
        // switch it on.
        obj->SetActive(argument != "false" && argument != "0");
        return;
    }
    std::vector<Ref<Component>> comps;
    for (auto& c : obj->components())
        if (c->IsAlive()) comps.emplace_back(c.get());
    MessageArg arg = argument.empty() ? MessageArg{} : MessageArg::Of(argument);
    bool answered = false;
    // CallMessage stands left of the || so that it still runs for later components after one has
    // answered.
    for (auto& r : comps)
        if (Component* c = r.get()) answered = CallMessage(c, method, arg) || answered;
    if (!answered)
        Log::Error("Click action: no component of '" + obj->Path() + "' has a method " + method + ".");
}

int ActionList::AddListener(std::function<void()> fn) {
    // Ids count up from 1 and are not handed out again after a removal.
    int id = nextId_++;
    listeners_.push_back({id, std::move(fn)});
    return id;
}

void ActionList::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void ActionList::RemoveAllListeners() {
    listeners_.clear();
}

void ActionList::Invoke() const {
    auto calls = persistentCalls;
    auto listeners = listeners_;
    for (auto& c : calls) {
        try {
            c.Invoke();
        } catch (const std::exception& e) {
            Log::Error(std::string("Click action failed: ") + e.what());
        }
    }
    for (auto& l : listeners) {
        try {
            if (l.fn) l.fn();
        } catch (const std::exception& e) {
            Log::Error(std::string("Click listener failed: ") + e.what());
        }
    }
}

} // namespace engine
