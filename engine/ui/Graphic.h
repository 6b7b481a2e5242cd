#pragma once

#include "engine/core/Component.h"
#include "engine/render/Color32.h"

#include <optional>

namespace engine {

class Renderer;
class Texture;

// Draws in the element's local space (relative to its pivot, y down, canvas units) onto the
// renderer, following the element's rotation and scale and the canvas's scale to logical pixels.
class UiDraw {
public:
    // `origin`: the canvas point drawn at the target's top-left corner (a piece of the UI drawn
    // into a picture of its own).
    UiDraw(Renderer& renderer, float canvasScale, Vector2 origin = {0, 0})
        : renderer_(renderer), scale_(canvasScale), origin_(origin) {}

    void Fill(const SceneObject* obj, const Rect& local, Color color);
    // source: part of the texture in its pixels (top-left origin); the whole texture when empty.
    void Picture(const SceneObject* obj, const Texture& texture, const Rect& local,
                 std::optional<Rect> source, Color tint);
    void PushClip(const Rect& canvasRect);
    void PopClip();
    Renderer& renderer() { return renderer_; }
    float canvasScale() const { return scale_; }

private:
    Renderer& renderer_;
    float scale_;
    Vector2 origin_;
};

// Base of everything drawn on a canvas: a colour, whether pointer hits land on it, and a tint that
// selectables cross-fade (multiplied with the colour when drawn, so code that sets the colour and a
// selectable's transition do not fight).
class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    // The tint now (mid-fade included).
    Color tint() const;
    // Fades the tint to the target over the duration (real time when ignoreTimeScale, else scaled).
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale = true);

    // The colour drawn, with the tint and the canvas groups' alpha.
    Color DrawColor(float groupAlpha) const;
    virtual void Draw(UiDraw& draw, Color color) = 0;

    void Awake() override;
    static void Register(TypeBuilder<Graphic>& t);

private:
    Color fadeFrom_{1, 1, 1, 1};
    Color fadeTo_{1, 1, 1, 1};
    double fadeStart_ = 0;
    float fadeDuration_ = 0;
    bool fadeRealTime_ = true;
};

Color32 ToColor32(Color c);

} // namespace engine
