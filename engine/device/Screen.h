#pragma once

namespace engine {

enum class DeviceOrientation {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    FaceUp,
    FaceDown
};

// The window (or the device's screen) in pixels and how the device is held; kept up to date by the
// platform loop from the window's events.
class Screen {
public:
    static int width();
    static int height();
    static DeviceOrientation orientation();
    static void Set(int width, int height);
    static void SetOrientation(DeviceOrientation orientation);
};

} // namespace engine
