#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace engine {
class Collider2D;
}

namespace Quarn::Tovra::Minigames::PlazaTentacion {

// Every 2D collider that contains the pointer's point (canvas pixels, y down) on the world's plane.
std::vector<engine::Collider2D*> CollidersAtPointer(engine::Vector2 screen);

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
