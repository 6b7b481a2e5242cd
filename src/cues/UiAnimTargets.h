#pragma once

#include "cues/AnimManager.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

// The animation manager's colour and alpha properties of the UI toolkit's elements, owned by the
// element so that an animation of one that has gone stops instead of writing into it.
inline AlphaProperty CanvasGroupAlpha(engine::CanvasGroup* group) {
    if (!group) return {};
    engine::Ref<engine::CanvasGroup> ref(group);
    return {engine::Ref<engine::Object>(group), [ref] { return ref ? ref->alpha : 0.0f; },
            [ref](float a) {
                if (ref) ref->alpha = a;
            }};
}

inline ColorProperty GraphicColor(engine::Graphic* graphic) {
    if (!graphic) return {};
    engine::Ref<engine::Graphic> ref(graphic);
    return {engine::Ref<engine::Object>(graphic), [ref] { return ref ? ref->color : engine::Color(); },
            [ref](engine::Color c) {
                if (ref) ref->color = c;
            }};
}
