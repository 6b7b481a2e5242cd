/*
 * Keeps one process-wide snapshot of keys, text, pointer, touches and tilt. The Inject and Set
 * methods write it, and the getters only read it. BeginFrame clears what belongs to a single
 * frame, so it has to run before that frame's events are injected, and reads come after them.
 */
#include "engine/device/Input.h"

#include <set>

namespace engine {
namespace {

struct State {
    // Held lasts from press to release, while down and up record changes of this frame only. The
    // transparent comparator allows lookups by string_view without building a string.
    std::set<std::string, std::less<>> held, down, up;
    std::string text;
    Vector2 pointer;
    bool pressed = false, pressedThisFrame = false, releasedThisFrame = false;
    Vector3 acceleration{0, 0, -1};
    bool sensor = false;
    int touches = 0;
    std::uint64_t frame = 0;
    // Tells "frame 0 has begun" from "no frame yet", which the number alone cannot do.
    bool frameBegun = false;
#if defined(__ANDROID__)
    DeviceType device = DeviceType::Handheld;
#else
    DeviceType device = DeviceType::Desktop;
#endif
};

State& S() {
    static State s;
    return s;
}

// Opposite directions held together cancel out to 0.
float Axis(bool negative, bool positive) {
    return (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);
}

} // namespace

bool Input::GetKey(std::string_view key) {
    return S().held.count(key) > 0;
}
bool Input::GetKeyDown(std::string_view key) {
    return S().down.count(key) > 0;
}
bool Input::GetKeyUp(std::string_view key) {
    return S().up.count(key) > 0;
}
// Refers to the live buffer: InjectText extends it and BeginFrame empties it, so copy it to keep
// it longer.
const std::string& Input::inputString() {
    return S().text;
}

float Input::GetAxis(std::string_view axis) {
    if (axis == "Horizontal") return Axis(GetKey("Left") || GetKey("A"), GetKey("Right") || GetKey("D"));
    if (axis == "Vertical") return Axis(GetKey("Down") || GetKey("S"), GetKey("Up") || GetKey("W"));
    return 0;
}

Vector3 Input::acceleration() {
    auto& s = S();
    // Without a sensor the arrow keys tilt the device, as a desktop player expects.
    if (!s.sensor) return {GetAxis("Horizontal"), GetAxis("Vertical"), -1};
    return s.acceleration;
}

bool Input::hasAccelerometer() {
    return S().sensor;
}

// A pointer press counts as a key here.
bool Input::anyKeyDown() {
    return !S().down.empty() || S().pressedThisFrame;
}

DeviceType Input::deviceType() {
    return S().device;
}

void Input::SetDeviceType(DeviceType type) {
    S().device = type;
}

int Input::touchCount() {
    return S().touches;
}
Vector2 Input::mousePosition() {
    return S().pointer;
}
// Only button 0 exists; other numbers give false.
bool Input::GetMouseButton(int button) {
    return button == 0 && S().pressed;
}
bool Input::GetMouseButtonDown(int button) {
    return button == 0 && S().pressedThisFrame;
}
bool Input::GetMouseButtonUp(int button) {
    return button == 0 && S().releasedThisFrame;
}

// Held keys and the pressed pointer survive, as they span frames.
void Input::BeginFrame() {
    auto& s = S();
    s.down.clear();
    s.up.clear();
    s.text.clear();
    s.pressedThisFrame = s.releasedThisFrame = false;
}

void Input::BeginFrame(std::uint64_t frame) {
    auto& s = S();
    // A repeated call with the same number returns early, so it does not wipe events already
    // injected for that frame.
    if (s.frameBegun && s.frame == frame) return;
    BeginFrame();
    s.frame = frame;
    s.frameBegun = true;
}

void Input::InjectKey(std::string_view key, bool isDown) {
    auto& s = S();
    std::string k(key);
    if (isDown) {
        // Only a real change counts: repeated presses of a held key add no new down, and releasing
        // a key that is not held is ignored. A press and release within one frame show up in both
        // down and up.
        if (s.held.insert(k).second) s.down.insert(k);
    } else if (s.held.erase(k)) {
        s.up.insert(k);
    }
}

void Input::InjectText(std::string_view utf8) {
    S().text += utf8;
}

void Input::InjectPointer(Vector2 position, bool pressed) {
    auto& s = S();
    s.pointer = position;
    // Compared with the old state, so this must come before pressed is overwritten.
    if (pressed && !s.pressed) s.pressedThisFrame = true;
    if (!pressed && s.pressed) s.releasedThisFrame = true;
    s.pressed = pressed;
}

void Input::InjectPointerMove(Vector2 position) {
    S().pointer = position;
}

// With fromSensor false the value is stored, but acceleration() answers from the arrow keys.
void Input::SetAcceleration(Vector3 a, bool fromSensor) {
    S().acceleration = a;
    S().sensor = fromSensor;
}

void Input::SetTouchCount(int n) {
    S().touches = n < 0 ? 0 : n;
}

// Also returns the device type to the platform default, undoing SetDeviceType.
void Input::Reset() {
    S() = State{};
}

} // namespace engine
