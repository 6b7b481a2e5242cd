/*
 * Shows a camera's pictures through one texture, made with the object and refilled in place. Play
 * opens and starts a device, Update moves its newest picture into the texture, and Stop lets the
 * device go.
 */
#include "engine/device/WebCamTexture.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {

WebCamTexture::WebCamTexture(std::string deviceName, int requestedWidth, int requestedHeight,
                             int requestedFPS)
    : deviceName_(std::move(deviceName)), requestedWidth_(requestedWidth), requestedHeight_(requestedHeight),
      requestedFPS_(requestedFPS), texture_(std::make_shared<Texture>()) {}

WebCamTexture::~WebCamTexture() {
    Stop();
}

void WebCamTexture::Play() {
    // After Pause this only resumes: device and start time stay, so the paused time still counts
    // in Update's seconds.
    if (playing) {
        paused = false;
        return;
    }
    device = WebCam::Open(deviceName_);
    if (!device) {
        Log::Warning("The camera \"" + deviceName_ + "\" is not there.");
        return;
    }
    if (!device->Start(requestedWidth_, requestedHeight_, requestedFPS_)) {
        device.reset();
        return;
    }
    startedAt = Time::unscaledTime();
    playing = true;
    paused = false;
}

void WebCamTexture::Pause() {
    // The device itself keeps running; Update just stops taking its pictures.
    if (playing) paused = true;
}

void WebCamTexture::Stop() {
    // No device is left after a failed Play or an earlier Stop, and the destructor comes here too.
    if (device) device->Stop();
    device.reset();
    playing = false;
    paused = false;
}

void WebCamTexture::Update() {
    if (!playing || paused || !device) return;
    // Frames come at the camera's pace.
    if (World* w = World::Current()) w->KeepAwake();
    if (!device->TakeFrame(Time::unscaledTime() - startedAt, frame)) return;
    // The in-place copy needs equal dimensions.
    if (frame.width == texture_->Width() && frame.height == texture_->Height()) {
        auto dst = texture_->EditPixels();
        std::copy(frame.pixels.begin(), frame.pixels.end(), dst.begin());
    } else {
        texture_->SetPixels(frame.width, frame.height, frame.pixels);
    }
}

} // namespace engine
