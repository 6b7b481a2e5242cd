#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"

#include <string>

// Tells a video component when the user presses and releases its slider, so a drag can pause the
// video and resume it: sends `downMessage` and `upMessage` (receiver required) to `target`.
class VideoSliderPointer : public engine::Component,
                           public engine::IPointerDownHandler,
                           public engine::IPointerUpHandler {
public:
    engine::Ref<engine::SceneObject> target;
    std::string downMessage = "OnVideoSliderDown";
    std::string upMessage = "OnVideoSliderUp";

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;

    static void Register(engine::TypeBuilder<VideoSliderPointer>& t);
};
