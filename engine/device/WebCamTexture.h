#pragma once

#include "engine/device/WebCamDevice.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>

namespace engine {

// A live camera picture as a texture. Update (main thread, once a frame) takes the newest picture
// the camera delivered; it never waits for one.
class WebCamTexture {
public:
    // An empty name is the first camera of WebCam::Devices().
    explicit WebCamTexture(std::string deviceName = {}, int requestedWidth = 640, int requestedHeight = 480,
                           int requestedFPS = 30);
    ~WebCamTexture();
    WebCamTexture(const WebCamTexture&) = delete;
    WebCamTexture& operator=(const WebCamTexture&) = delete;

    // Opens the camera when it is not open (a camera that cannot be opened leaves it not playing)
    // and lets pictures through again after Pause.
    void Play();
    // Keeps the last picture; the camera stays open.
    void Pause();
    // Closes the camera; the last picture stays in the texture.
    void Stop();
    bool isPlaying() const { return playing; }

    // Size of the last picture; 0 before the first.
    int width() const { return texture_->Width(); }
    int height() const { return texture_->Height(); }
    const std::string& deviceName() const { return deviceName_; }
    int requestedWidth() const { return requestedWidth_; }
    int requestedHeight() const { return requestedHeight_; }

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const std::vector<Color32>& GetPixels() const { return texture_->GetPixels(); }

    void Update();

private:
    std::string deviceName_;
    int requestedWidth_;
    int requestedHeight_;
    int requestedFPS_;
    std::unique_ptr<WebCamDevice> device;
    std::shared_ptr<Texture> texture_;
    WebCamFrame frame;
    double startedAt = 0;
    bool playing = false;
    bool paused = false;
};

} // namespace engine
