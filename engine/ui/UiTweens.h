#pragma once

#include "engine/core/Math.h"
#include "engine/tween/TweenHandle.h"

namespace engine {

class Graphic;
class CanvasGroup;

// Tweens of the UI toolkit's own properties, bound to the component: they die with it. Like every
// tween they read their start when they start and run once on scaled time unless told otherwise.
struct UiTweens {
    // All four channels of a graphic's colour.
    static TweenHandle Colour(Graphic& graphic, Color to, float duration);
    // A graphic's alpha alone; its red, green and blue stay whatever another writer sets.
    static TweenHandle Fade(Graphic& graphic, float alpha, float duration);
    // A canvas group's alpha.
    static TweenHandle Fade(CanvasGroup& group, float alpha, float duration);
};

} // namespace engine
