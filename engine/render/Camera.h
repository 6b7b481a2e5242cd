#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <functional>
#include <vector>

namespace engine {

// A camera over the world-space pictures (minigames) and the canvas behind them: orthographic size
// (half the visible height in world units), clear colour, depth order. Post-render steps draw after
// everything else (fades and flashes).
class Camera : public Component {
public:
    float orthographicSize = 5;
    Color backgroundColor{0.1f, 0.1f, 0.12f, 1};
    float depth = 0;
    bool orthographic = true;

    static Camera* main();
    static void Register(TypeBuilder<Camera>& t);
};

} // namespace engine
