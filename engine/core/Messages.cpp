/*
 * Calls methods by name on components, using the message table in their type information.
 * SendMessage covers one object and BroadcastMessage a tree; both go through DeliverTo, which
 * picks the components that registered the name and hands each to CallMessage. Whether anyone
 * answered travels back up, and Missing logs when a required message found nobody.
 */
#include "engine/core/Messages.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <vector>

namespace engine {
namespace {

// Delivers to a snapshot of the receivers, each re-checked before its call, so receivers may
// deactivate or destroy anything (themselves included) mid-send.
bool DeliverTo(const Ref<SceneObject>& ref, std::string_view name, const MessageArg& arg) {
    SceneObject* o = ref.get();
    if (!o || !o->activeInHierarchy()) return false;
    bool answered = false;
    std::vector<Ref<Component>> comps;
    comps.reserve(o->components().size());
    for (auto& c : o->components())
        if (c->typeInfo() && c->typeInfo()->HasMessage(name)) comps.emplace_back(c.get());
    for (auto& c : comps) {
        // The object is checked along with the component, so destroying it ends delivery to the
        // components still waiting.
        if (!c || !ref) continue;
        // The call stands left of the || on purpose: the other way round, the first answer would
        // stop the rest from being called.
        answered = CallMessage(c.get(), name, arg) || answered;
    }
    return answered;
}

bool Deliver(const std::vector<Ref<SceneObject>>& objects, std::string_view name, const MessageArg& arg) {
    bool answered = false;
    for (auto& ref : objects)
        answered = DeliverTo(ref, name, arg) || answered;
    return answered;
}

void Missing(SceneObject* obj, std::string_view name) {
    Log::Error("SendMessage " + std::string(name) + " has no receiver! (" + (obj ? obj->Path() : "null") +
               ")");
}

} // namespace

bool CallMessage(Component* c, std::string_view name, const MessageArg& arg) {
    if (!c || !c->IsAlive()) return false;
    auto* info = c->typeInfo();
    if (!info) return false;
    try {
        // The cast to void* yields the start of the most derived object, which can differ from the
        // address of its Component base.
        return info->CallMessage(dynamic_cast<void*>(c), name, arg);
    } catch (const std::exception& e) {
        Log::Error("Message " + std::string(name) + " to " + c->TypeName() + " on '" + c->name() +
                   "' failed: " + e.what());
        // A handler that threw still counts as an answer, so the failure is not also reported as a
        // missing receiver.
        return true;
    }
}

bool SendMessage(SceneObject* obj, std::string_view name, Receiver receiver, const MessageArg& arg) {
    // A null or dead object or an empty name returns false without logging, even for a required
    // message.
    if (!obj || !obj->IsAlive() || name.empty()) return false;
    bool answered = DeliverTo(Ref<SceneObject>(obj), name, arg);
    if (!answered && receiver == Receiver::Required) Missing(obj, name);
    return answered;
}

bool BroadcastMessage(SceneObject* obj, std::string_view name, Receiver receiver, const MessageArg& arg) {
    if (!obj || !obj->IsAlive() || name.empty()) return false;
    std::vector<Ref<SceneObject>> objects;
    obj->ForEachInTree([&](SceneObject* o) {
        if (!o->activeInHierarchy()) return false;
        objects.emplace_back(o);
        return true;
    });
    bool answered = Deliver(objects, name, arg);
    // One answer anywhere in the tree satisfies a required broadcast.
    if (!answered && receiver == Receiver::Required) Missing(obj, name);
    return answered;
}

} // namespace engine
