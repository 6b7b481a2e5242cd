#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Key names as SDL names them ("Up", "Return", "Backspace", "A", "Escape", "Space", ...).
using KeyName = std::string;

// What the app runs on; the minigames steer with the axes on a desktop and with the accelerometer
// elsewhere.
enum class DeviceType { Unknown, Handheld, Console, Desktop };

// The input state of the current frame, filled once a frame (in the input phase) from the window's
// events, or from injected events (scripts, tests). Pointer positions are in canvas pixels of the
// 1280x800 reference, y down.
class Input {
public:
    // ---- read by components ----
    static bool GetKey(std::string_view key);
    static bool GetKeyDown(std::string_view key);
    static bool GetKeyUp(std::string_view key);
    // Text typed this frame, UTF-8; Backspace arrives as "\b" and Return as "\n".
    static const std::string& inputString();
    // -1..1 from the arrow keys and WASD.
    static float GetAxis(std::string_view axis);
    // In g, pointing toward the earth (a device lying face up reads (0, 0, -1)); from the sensor
    // when there is one, else (Horizontal, Vertical, -1).
    static Vector3 acceleration();
    static bool hasAccelerometer();
    static int touchCount();
    static bool anyKeyDown();
    static DeviceType deviceType();
    static Vector2 mousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    // ---- written by the platform loop and by injection ----
    // Starts a new frame: "down"/"up" flags and typed text of the last frame are cleared.
    static void BeginFrame();
    // The same, once per frame number: whoever feeds input first in a frame starts it (the app
    // loop, or a script runner on its own in a test).
    static void BeginFrame(std::uint64_t frame);
    static void InjectKey(std::string_view key, bool down);
    static void InjectText(std::string_view utf8);
    static void InjectPointer(Vector2 position, bool pressed);
    static void InjectPointerMove(Vector2 position);
    static void SetAcceleration(Vector3 a, bool fromSensor);
    static void SetTouchCount(int n);
    static void SetDeviceType(DeviceType type);
    static void Reset();
};

} // namespace engine
