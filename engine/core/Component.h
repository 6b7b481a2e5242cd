#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/core/Type.h"

#include <string>

namespace engine {

class SceneObject;
class World;

// A behaviour attached to a scene object. The engine calls the lifecycle hooks in this order:
// Awake (once, when the object is first active), OnEnable, Start (before the first Update, on the
// frame after the component was enabled), Update and LateUpdate every frame, OnDisable, OnDestroy.
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject* gameObject() const { return owner_; }
    Transform& transform() const;
    RectTransform* rectTransform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;
    bool WasStarted() const { return started_; }

    // The registered type of this component, or null for a type that was never registered.
    const TypeInfo* typeInfo() const;
    // The full type name as the system writes it in log texts.
    std::string TypeName() const;

    template <class T>
    T* GetComponent() const;

    // Timed routines owned by this component: they stop when its object is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine routine, std::string name = {});
    void StopRoutine(const std::string& name);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRoutineRunning(const std::string& name) const;

    // Delayed calls of a registered method by name, on scaled time.
    void Invoke(const std::string& method, double seconds);
    void CancelInvoke();
    void CancelInvoke(const std::string& method);
    bool IsInvoking(const std::string& method) const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

private:
    friend class SceneObject;
    friend class World;
    friend class SceneBuilder;

    SceneObject* owner_ = nullptr;
    mutable const TypeInfo* type_ = nullptr;
    mutable bool typeLooked_ = false;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableDelivered_ = false;
    bool destroyed_ = false;
    bool queuedForStart_ = false;
};

} // namespace engine
