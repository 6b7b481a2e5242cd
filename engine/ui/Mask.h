#pragma once

#include "engine/core/Component.h"

namespace engine {

// Clips the drawing and the pointer hits of everything below it to its own rectangle (on screen,
// so a rotated mask clips to its bounds). Disabling the component lifts the clip.
class Mask : public Component {
public:
    // Whether the mask's own graphic is drawn (it still takes pointer hits either way).
    bool showMaskGraphic = true;

    void Awake() override;
    static void Register(TypeBuilder<Mask>& t);
};

} // namespace engine
