/*
 * Counts `timer` down while dropping is enabled and creates one object each time it runs out.
 * Start loads the timer, Update spends it and calls DropObject, and DropObject asks PickIndex for
 * a template, then sets the new object's x and fall speed at random.
 */
#include "minigames/plaza/ObjectDropper.h"

#include "minigames/plaza/DroppableObject.h"
#include "minigames/plaza/PlazaRandom.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Quarn::Tovra::Minigames::PlazaTentacion {

TOVRA_REGISTER_TYPE(ObjectDropper, "Quarn.Tovra.Minigames.PlazaTentacion.ObjectDropper");

void ObjectDropper::Register(engine::TypeBuilder<ObjectDropper>& t) {
    t.Base<engine::Component>();
    t.Setting("droppableObjectList", &ObjectDropper::droppableObjectList);
    t.Setting("droppablePercentages", &ObjectDropper::droppablePercentages);
    t.Setting("dropTime", &ObjectDropper::dropTime);
    t.Setting("droppingEnabled", &ObjectDropper::droppingEnabled);
}

// With weights {0.2, 0.3, 0.5} and r = 0.4, the first test 0.4 <= 0.2 fails, s becomes 0.2, and
// 0.4 <= 0.5 returns 1. An empty list gives 0, which DropObject's range check must still catch.
std::size_t ObjectDropper::PickIndex(const std::vector<float>& weights, float r) {
    float s = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (i + 1 == weights.size() || r <= s + weights[i]) return i;
        s += weights[i];
    }
    return 0;
}

void ObjectDropper::Start() {
    timer = dropTime;
}

void ObjectDropper::Update() {
    if (!droppingEnabled) return;
    timer -= engine::Time::deltaTime();
    if (timer > 0) {
        if (auto* w = engine::World::Current()) w->WakeIn(timer);
        return;
    }
    DropObject();
    // Restarts from the full interval, so a long frame yields one drop and its overshoot is not
    // carried over.
    timer = dropTime;
}

engine::SceneObject* ObjectDropper::DropObject() {
    const std::size_t i = PickIndex(droppablePercentages, PlazaRandom::Value());
    if (i >= droppableObjectList.size()) {
        // More weights than templates (or none at all) would index past the list.
        engine::Log::Error("ObjectDropper: no falling-object template " + std::to_string(i) + ".");
        return nullptr;
    }
    engine::SceneObject* obj = engine::Instantiate(droppableObjectList[i]);
    if (!obj) return nullptr;
    engine::Vector3 p = transform().position();
    // Integer arguments pick the whole-number overload with an exclusive upper bound, so x is one
    // of -7 to 6. The speed below uses the float overload.
    p.x = static_cast<float>(PlazaRandom::Range(-7, 7));
    obj->transform().SetPosition(p);
    if (auto* d = obj->GetComponent<DroppableObject>()) d->speed = PlazaRandom::Range(3.0f, 6.0f);
    return obj;
}

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
