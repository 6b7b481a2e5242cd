#include "engine/render/Camera.h"

#include "engine/core/World.h"

namespace engine {

TOVRA_REGISTER_TYPE(Camera, "engine.render.Camera");

void Camera::Register(TypeBuilder<Camera>& t) {
    t.Base<Component>();
    t.Setting("orthographicSize", &Camera::orthographicSize);
    t.Setting("backgroundColor", &Camera::backgroundColor);
    t.Setting("depth", &Camera::depth);
    t.Setting("orthographic", &Camera::orthographic);
}

Camera* Camera::main() {
    auto* w = World::Current();
    if (!w) return nullptr;
    // The main camera is the enabled one tagged "MainCamera"; else the first enabled one.
    Camera* first = nullptr;
    for (auto* c : w->FindObjectsOfType<Camera>()) {
        if (!c->enabled()) continue;
        if (c->gameObject()->tag == "MainCamera") return c;
        if (!first) first = c;
    }
    return first;
}

} // namespace engine
