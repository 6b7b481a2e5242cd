#include "minigames/plaza/PlazaPointer.h"

#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"

namespace Quarn::Tovra::Minigames::PlazaTentacion {

engine::Vector2 PointerToWorld(engine::Vector2 screen) {
    auto* cam = engine::Camera::main();
    if (!cam) return screen;
    engine::Vector3 w = cam->ScreenToWorldPoint({screen.x, screen.y, cam->nearClipPlane});
    return {w.x, w.y};
}

std::vector<engine::Collider2D*> CollidersAtPointer(engine::Vector2 screen) {
    return engine::Physics2D::OverlapPointAll(PointerToWorld(screen));
}

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
