#include "engine/ui/UiTweens.h"

#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

// The lambdas hold the component by address: the tween is bound to it and never calls them once
// it is destroyed.

TweenHandle UiTweens::Colour(Graphic& graphic, Color to, float duration) {
    Graphic* g = &graphic;
    return Tween::Colour(
        g, [g] { return g->color; }, [g](Color c) { g->color = c; }, to, duration);
}

TweenHandle UiTweens::Fade(Graphic& graphic, float alpha, float duration) {
    Graphic* g = &graphic;
    return Tween::Fade(
        g, [g] { return g->color; }, [g](Color c) { g->color = c; }, alpha, duration);
}

TweenHandle UiTweens::Fade(CanvasGroup& group, float alpha, float duration) {
    CanvasGroup* cg = &group;
    return Tween::Alpha(
        cg, [cg] { return cg->alpha; }, [cg](float a) { cg->alpha = a; }, alpha, duration);
}

} // namespace engine
