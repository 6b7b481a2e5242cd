/*
 * Computes the scale between canvas units and logical pixels, and keeps the canvas listed in the
 * UI system while it is enabled.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/UiSystem.h"

#include <cmath>

namespace engine {

TOVRA_REGISTER_TYPE(Canvas, "engine.ui.Canvas");

void Canvas::Register(TypeBuilder<Canvas>& t) {
    t.Base<Component>();
    t.Setting("referenceResolution", &Canvas::referenceResolution);
    t.Setting("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    t.Setting("sortingOrder", &Canvas::sortingOrder);
}

float Canvas::scaleFactor() const {
    Vector2 screen = UiSystem::ScreenSize();
    // Without a positive size on both sides the logarithms below have no finite value, so the
    // scale falls back to 1.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    float w = std::log2(screen.x / referenceResolution.x);
    float h = std::log2(screen.y / referenceResolution.y);
    // With a 2560x800 screen, a 1280x800 reference and a match of 0.5, w is 1 and h is 0; the
    // blend is 0.5 and the scale 2^0.5, about 1.41.
    return std::exp2(Lerp(w, h, Clamp01(matchWidthOrHeight)));
}

Vector2 Canvas::size() const {
    Vector2 screen = UiSystem::ScreenSize();
    float s = scaleFactor();
    return {screen.x / s, screen.y / s};
}

bool Canvas::isRootCanvas() const {
    for (auto* p = gameObject()->parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::Awake() {
    gameObject()->EnsureRectTransform();
}

void Canvas::OnEnable() {
    UiSystem::Get().AddCanvas(this);
}

void Canvas::OnDisable() {
    UiSystem::Get().RemoveCanvas(this);
}

} // namespace engine
