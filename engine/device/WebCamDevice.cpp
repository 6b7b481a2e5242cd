#include "engine/device/WebCamDevice.h"

#include "engine/core/Config.h"
#include "engine/core/Log.h"
#include "engine/device/SyntheticWebCam.h"
#include "engine/device/V4l2WebCam.h"

#include <string>

namespace engine {
namespace {

std::vector<WebCamDeviceInfo> V4l2Devices() {
    std::vector<WebCamDeviceInfo> found;
    for (int i = 0; i < 64; ++i) {
        std::string path = "/dev/video" + std::to_string(i);
        // A desktop camera looks at the person in front of the screen.
        if (V4l2WebCam::IsCaptureDevice(path)) found.push_back({path, true});
    }
    return found;
}

} // namespace

std::vector<WebCamDeviceInfo> WebCam::Devices() {
    std::string choice = Config::Get(WebCamSettings::webcam);
    if (choice == "none") return {};
    if (choice == kSyntheticName) return {{kSyntheticName, true}};
    // The synthetic camera's moving test picture is for tests and demos that ask for it: a tablet
    // without a camera has none, and its screens say so.
    if (choice.empty() || choice == "auto") return V4l2Devices();
    if (V4l2WebCam::IsCaptureDevice(choice)) return {{choice, true}};
    return {};
}

bool WebCam::RequestPermission() {
    if (!Devices().empty()) return true;
    Log::Warning("No camera to use (webcam setting \"" + Config::Get(WebCamSettings::webcam) + "\").");
    return false;
}

std::unique_ptr<WebCamDevice> WebCam::Open(const std::string& name) {
    auto devices = Devices();
    if (devices.empty()) return nullptr;
    // A non-empty name must match a listed camera. With "auto" and a real camera found, asking for
    // "synthetic" gives null, because the list then lacks it.
    std::string chosen = name.empty() ? devices.front().name : std::string();
    for (auto& d : devices)
        if (d.name == name) chosen = d.name;
    if (chosen.empty()) return nullptr;
    if (chosen == kSyntheticName) return std::make_unique<SyntheticWebCam>();
    return std::make_unique<V4l2WebCam>(chosen);
}

} // namespace engine
