#pragma once

#include "engine/core/Config.h"
#include "engine/render/Color32.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

namespace WebCamSettings {
inline constexpr ConfigSetting webcam{
    "webcam", "TOVRA_WEBCAM", "auto",
    "auto (a V4L2 camera if there is one), synthetic, none, or a V4L2 device"};
inline constexpr const ConfigSetting* all[] = {&webcam};
} // namespace WebCamSettings

// One picture from a camera, RGBA from the top-left.
struct WebCamFrame {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;
};

struct WebCamDeviceInfo {
    std::string name;
    bool isFrontFacing = true;
};

// A camera that delivers pictures. TakeFrame is called on the main thread once a frame and never
// waits for the camera: a device that captures on its own thread hands its newest picture over
// under a lock.
class WebCamDevice {
public:
    virtual ~WebCamDevice() = default;
    // False when the camera cannot be used at all. A device that opens on its own thread returns at
    // once, and one that fails there logs why and delivers nothing.
    virtual bool Start(int requestedWidth, int requestedHeight, int requestedFPS) = 0;
    virtual void Stop() = 0;
    // Moves the newest picture into `frame` when one arrived since the last call. `seconds` is the
    // time since Start on the app's unscaled clock (a synthetic device draws from it).
    virtual bool TakeFrame(double seconds, WebCamFrame& frame) = 0;
};

// The cameras of this machine, as the "webcam" setting chooses them: "auto" (default) takes the
// V4L2 capture devices and falls back to the synthetic camera when there is none; "synthetic" only
// the synthetic one; "none" no camera at all; anything else is the path of one V4L2 device.
class WebCam {
public:
    static constexpr const char* kSyntheticName = "synthetic";

    static std::vector<WebCamDeviceInfo> Devices();
    // There is no permission prompt on a desktop: the answer is yes when there is a camera to use.
    static bool RequestPermission();
    // The device for a name from Devices(); an empty name is the first camera. Null when there is
    // no such camera.
    static std::unique_ptr<WebCamDevice> Open(const std::string& name);
};

} // namespace engine
