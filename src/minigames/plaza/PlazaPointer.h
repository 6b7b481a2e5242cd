#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace engine {
class Collider2D;
}

namespace Quarn::Tovra::Minigames::PlazaTentacion {

// A pointer's screen position (canvas pixels, y down) in the world, through the main camera; the
// point itself when there is no camera.
engine::Vector2 PointerToWorld(engine::Vector2 screen);
// Every 2D collider that contains the pointer's world point.
std::vector<engine::Collider2D*> CollidersAtPointer(engine::Vector2 screen);

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
