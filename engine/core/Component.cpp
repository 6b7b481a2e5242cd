/*
 * Implements the parts of a component that depend on its owner object or on the current World.
 * Enabling and disabling deliver the lifecycle hooks here, while routines and delayed calls are
 * passed on to the World with this component as their key. When there is no current World, those
 * requests are ignored or answered with false or an empty handle.
 */
#include "engine/core/Component.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

// Requires an owner, unlike rectTransform() and name(), which cope with a detached component.
Transform& Component::transform() const {
    return owner_->transform();
}

RectTransform* Component::rectTransform() const {
    return owner_ ? owner_->rectTransform() : nullptr;
}

const std::string& Component::name() const {
    static const std::string empty;
    return owner_ ? owner_->name : empty;
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // The new value is kept even when no hook can run yet, because the object is inactive or Awake
    // has not happened.
    if (!owner_ || !owner_->activeInHierarchy() || !awoken_ || destroyed_) return;
    if (value && !enableDelivered_) {
        // Set before the hook runs, so that an OnEnable which calls SetEnabled(false) gets its
        // matching OnDisable. The flag keeps the two hooks strictly paired.
        enableDelivered_ = true;
        World::SafeCall(this, "OnEnable", &Component::OnEnable);
        // OnEnable may have destroyed this component, hence the check before queueing Start.
        if (IsAlive())
            if (auto* w = World::Current()) w->QueueStart(this);
    } else if (!value && enableDelivered_) {
        enableDelivered_ = false;
        World::SafeCall(this, "OnDisable", &Component::OnDisable);
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && IsAlive() && owner_ && owner_->activeInHierarchy();
}

const TypeInfo* Component::typeInfo() const {
    // A separate flag is needed because null is a valid answer for an unregistered type. The
    // result is cached for good, so the first call must come after construction: inside a base
    // constructor typeid(*this) still names the base.
    if (!typeLooked_) {
        type_ = TypeRegistry::Get(typeid(*this));
        typeLooked_ = true;
    }
    return type_;
}

std::string Component::TypeName() const {
    if (auto* t = typeInfo()) return t->fullName;
    return DottedTypeName(typeid(*this));
}

RoutineHandle Component::StartRoutine(Routine routine, std::string name) {
    auto* w = World::Current();
    if (!w || !IsAlive() || !owner_ || !owner_->activeInHierarchy())
        return {}; // an inactive object runs no routines
    return w->routines().Start(this, std::move(routine), std::move(name));
}

void Component::StopRoutine(const std::string& name) {
    if (auto* w = World::Current()) w->routines().StopNamed(this, name);
}

void Component::StopRoutine(RoutineHandle handle) {
    if (auto* w = World::Current()) w->routines().Stop(handle.id());
}

void Component::StopAllRoutines() {
    if (auto* w = World::Current()) w->routines().StopAll(this);
}

bool Component::IsRoutineRunning(const std::string& name) const {
    auto* w = World::Current();
    return w && w->routines().IsRunning(this, name);
}

void Component::Invoke(const std::string& method, double seconds) {
    if (auto* w = World::Current()) w->Invoke(this, method, seconds);
}

void Component::CancelInvoke() {
    // Passes null where the overload below passes the address of a method name.
    if (auto* w = World::Current()) w->CancelInvoke(this, nullptr);
}

void Component::CancelInvoke(const std::string& method) {
    if (auto* w = World::Current()) w->CancelInvoke(this, &method);
}

bool Component::IsInvoking(const std::string& method) const {
    auto* w = World::Current();
    return w && w->IsInvoking(this, method);
}

} // namespace engine
