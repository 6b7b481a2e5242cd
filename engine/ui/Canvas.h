#pragma once

#include "engine/core/Component.h"

namespace engine {

// A screen-space canvas: its rectangle covers the screen, in canvas units scaled from the reference
// resolution to the renderer's logical size (matching width, height or a blend of both). Canvases
// draw in sorting order, then hierarchy order; a canvas inside another is an ordinary element.
class Canvas : public Component {
public:
    Vector2 referenceResolution{1280, 800};
    // 0 matches the width, 1 the height, between them a logarithmic blend.
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    // Logical pixels per canvas unit.
    float scaleFactor() const;
    // The canvas rectangle's size in canvas units.
    Vector2 size() const;
    bool isRootCanvas() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Register(TypeBuilder<Canvas>& t);
};

} // namespace engine
