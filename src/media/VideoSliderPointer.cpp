/*
 * Forwards the press and release of a pointer as two named messages to a target object, whose
 * components do the actual work.
 */
#include "media/VideoSliderPointer.h"

#include "engine/core/Messages.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Type.h"

TOVRA_REGISTER_TYPE(VideoSliderPointer, "VideoSliderPointer");

void VideoSliderPointer::Register(engine::TypeBuilder<VideoSliderPointer>& t) {
    t.Setting("target", &VideoSliderPointer::target);
    t.Setting("downMessage", &VideoSliderPointer::downMessage);
    t.Setting("upMessage", &VideoSliderPointer::upMessage);
}

void VideoSliderPointer::OnPointerDown(engine::PointerEventData&) {
    // Without a target the press is dropped; Receiver::Required applies only once there is an
    // object to send to.
    if (auto* t = target.get()) engine::SendMessage(t, downMessage, engine::Receiver::Required);
}

void VideoSliderPointer::OnPointerUp(engine::PointerEventData&) {
    if (auto* t = target.get()) engine::SendMessage(t, upMessage, engine::Receiver::Required);
}
