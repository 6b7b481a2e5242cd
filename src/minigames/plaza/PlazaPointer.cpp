/*
 * Projects the screen point onto the world's plane and asks the physics for the colliders there.
 */
#include "minigames/plaza/PlazaPointer.h"

#include "engine/physics/Physics2D.h"

namespace Quarn::Tovra::Minigames::PlazaTentacion {

std::vector<engine::Collider2D*> CollidersAtPointer(engine::Vector2 screen) {
    return engine::Physics2D::OverlapPointAll(engine::Physics2D::ScreenToWorldPlane(screen));
}

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
