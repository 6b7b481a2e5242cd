#include "engine/device/SdlInput.h"

#include "engine/core/Log.h"
#include "engine/device/Input.h"
#include "engine/device/Screen.h"
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <optional>
#include <set>
#include <utility>

namespace engine {
namespace {

struct PumpState {
    SDL_Sensor* accelerometer = nullptr;
    bool sensorsStarted = false;
    std::set<SDL_FingerID> fingers;
    // A press and its release inside one frame: the release waits for the next frame, so that
    // everything reading the frame sees the button go down before it sees it come up.
    std::optional<Vector2> deferredRelease;
    bool hadInput = false;
    bool windowDamaged = false;
};

PumpState& P() {
    static PumpState p;
    return p;
}

Vector2 MouseToCanvas(int x, int y) {
    // Once a renderer with a logical size exists SDL rescales mouse events to it, which is our
    // canvas of 1280x800; nothing more to undo here.
    return {static_cast<float>(x), static_cast<float>(y)};
}

void ReadAccelerometer() {
    auto& p = P();
    if (!p.accelerometer) return;
    float v[3] = {0, 0, 0};
    if (SDL_SensorGetData(p.accelerometer, v, 3) != 0) return;
    // SDL reports m/s^2 with gravity pointing away from the earth; the app wants g toward it.
    Input::SetAcceleration(
        {-v[0] / SDL_STANDARD_GRAVITY, -v[1] / SDL_STANDARD_GRAVITY, -v[2] / SDL_STANDARD_GRAVITY}, true);
}

DeviceOrientation Orientation(SDL_DisplayOrientation o) {
    switch (o) {
    case SDL_ORIENTATION_LANDSCAPE:
        return DeviceOrientation::LandscapeLeft;
    case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
        return DeviceOrientation::LandscapeRight;
    case SDL_ORIENTATION_PORTRAIT:
        return DeviceOrientation::Portrait;
    case SDL_ORIENTATION_PORTRAIT_FLIPPED:
        return DeviceOrientation::PortraitUpsideDown;
    default:
        return DeviceOrientation::Unknown;
    }
}

} // namespace

void SdlInput::Start(const Renderer* renderer) {
    if (renderer && renderer->WindowId()) {
        if (SDL_Window* w = SDL_GetWindowFromID(renderer->WindowId())) {
            int width = 0, height = 0;
            SDL_GetWindowSize(w, &width, &height);
            Screen::Set(width, height);
            int display = SDL_GetWindowDisplayIndex(w);
            if (display >= 0) Screen::SetOrientation(Orientation(SDL_GetDisplayOrientation(display)));
        }
    }
    auto& p = P();
    if (p.sensorsStarted) return;
    p.sensorsStarted = true;
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return;
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        p.accelerometer = SDL_SensorOpen(i);
        if (p.accelerometer) {
            const char* name = SDL_SensorGetName(p.accelerometer);
            Log::Info(std::string("Input: accelerometer ") + (name ? name : "") + " opened");
            Input::SetDeviceType(DeviceType::Handheld);
            break;
        }
    }
}

void SdlInput::Stop() {
    auto& p = P();
    if (p.accelerometer) SDL_SensorClose(p.accelerometer);
    p.accelerometer = nullptr;
    if (p.sensorsStarted) SDL_QuitSubSystem(SDL_INIT_SENSOR);
    p.sensorsStarted = false;
    p.fingers.clear();
    p.deferredRelease.reset();
}

bool SdlInput::HadInput() {
    return P().hadInput;
}

bool SdlInput::TakeWindowDamaged() {
    return std::exchange(P().windowDamaged, false);
}

bool SdlInput::Pump(const Renderer* renderer) {
    auto& p = P();
    p.hadInput = p.deferredRelease.has_value();
    if (p.deferredRelease) {
        Input::InjectPointer(*p.deferredRelease, false);
        p.deferredRelease.reset();
    }
    bool keepRunning = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (!Handle(&e, renderer)) keepRunning = false;
        // The window system's own chatter is no input.
        if (e.type != SDL_SYSWMEVENT) p.hadInput = true;
    }
    ReadAccelerometer();
    return keepRunning;
}

bool SdlInput::Handle(const void* sdlEvent, const Renderer* renderer) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    auto& p = P();
    switch (e.type) {
    case SDL_QUIT:
        return false;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Screen::Set(e.window.data1, e.window.data2);
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_RESTORED)
            p.windowDamaged = true;
        if (e.window.event == SDL_WINDOWEVENT_ENTER && renderer) {
            // Where the pointer came in, in window pixels: undo the letterbox scaling.
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            PointF l = renderer->WindowToLogical({static_cast<float>(x), static_cast<float>(y)});
            Input::InjectPointerMove({l.x, l.y});
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        const char* name = SDL_GetKeyName(e.key.keysym.sym);
        if (name && *name) Input::InjectKey(name, down);
        // These two type characters of their own, repeats included, as the app's keyboard reads them.
        if (down) {
            SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_BACKSPACE) Input::InjectText("\b");
            if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_RETURN2) Input::InjectText("\n");
        }
        break;
    }
    case SDL_TEXTINPUT:
        Input::InjectText(e.text.text);
        break;
    case SDL_MOUSEMOTION:
        if (p.deferredRelease) break;
        Input::InjectPointerMove(MouseToCanvas(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT) break;
        Vector2 at = MouseToCanvas(e.button.x, e.button.y);
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (!down && Input::GetMouseButtonDown(0)) {
            p.deferredRelease = at;
            Input::InjectPointerMove(at);
        } else if (down && p.deferredRelease) {
            // A second click inside the same frame: the first one's release comes first.
            Input::InjectPointer(*p.deferredRelease, false);
            p.deferredRelease.reset();
            Input::InjectPointer(at, true);
        } else {
            Input::InjectPointer(at, down);
        }
        break;
    }
    case SDL_FINGERDOWN:
        // Touches also arrive as mouse events (SDL's default), which move the pointer; fingers are
        // only counted here.
        p.fingers.insert(e.tfinger.fingerId);
        Input::SetTouchCount(static_cast<int>(p.fingers.size()));
        break;
    case SDL_FINGERUP:
        p.fingers.erase(e.tfinger.fingerId);
        Input::SetTouchCount(static_cast<int>(p.fingers.size()));
        break;
    case SDL_SENSORUPDATE:
        if (p.accelerometer && e.sensor.which == SDL_SensorGetInstanceID(p.accelerometer))
            ReadAccelerometer();
        break;
    case SDL_DISPLAYEVENT:
        if (e.display.event == SDL_DISPLAYEVENT_ORIENTATION)
            Screen::SetOrientation(Orientation(static_cast<SDL_DisplayOrientation>(e.display.data1)));
        break;
    default:
        break;
    }
    return true;
}

} // namespace engine
