#pragma once

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <exception>
#include <vector>

namespace engine {

template <class I>
bool EventSystem::CanHandle(SceneObject* obj) {
    if (!obj || !obj->IsAlive() || !obj->activeInHierarchy()) return false;
    for (auto& c : obj->components())
        if (c->IsAlive() && c->enabled() && dynamic_cast<I*>(c.get())) return true;
    return false;
}

template <class I>
SceneObject* EventSystem::GetEventHandler(SceneObject* obj) {
    for (auto* o = obj; o; o = o->parent())
        if (CanHandle<I>(o)) return o;
    return nullptr;
}

template <class I>
bool EventSystem::Execute(SceneObject* obj, PointerEventData& e, void (I::*method)(PointerEventData&)) {
    if (!obj || !obj->IsAlive() || !obj->activeInHierarchy()) return false;
    // A snapshot: a handler may add, remove or destroy components, its own object included.
    std::vector<Ref<Component>> targets;
    for (auto& c : obj->components())
        if (c->IsAlive() && dynamic_cast<I*>(c.get())) targets.emplace_back(c.get());
    bool any = false;
    for (auto& r : targets) {
        Component* c = r.get();
        if (!c || !c->enabled() || !obj->IsAlive() || !obj->activeInHierarchy()) continue;
        any = true;
        try {
            (dynamic_cast<I*>(c)->*method)(e);
        } catch (const std::exception& ex) {
            Log::Error("Pointer event handler of " + c->TypeName() + " on '" + obj->name +
                       "' failed: " + ex.what());
        }
    }
    return any;
}

template <class I>
SceneObject* EventSystem::ExecuteHierarchy(SceneObject* obj, PointerEventData& e,
                                           void (I::*method)(PointerEventData&)) {
    SceneObject* target = GetEventHandler<I>(obj);
    if (target) Execute<I>(target, e, method);
    return target;
}

} // namespace engine
