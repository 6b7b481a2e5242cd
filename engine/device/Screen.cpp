/*
 * Keeps one process-wide record of screen size and orientation, which the setters overwrite and
 * the getters read; until the first Set it reads 1280x800.
 */
#include "engine/device/Screen.h"

#include <algorithm>

namespace engine {
namespace {
struct State {
    int width = 1280;
    int height = 800;
    DeviceOrientation orientation = DeviceOrientation::Unknown;
};
State& S() {
    static State s;
    return s;
}
} // namespace

int Screen::width() {
    return S().width;
}
int Screen::height() {
    return S().height;
}
DeviceOrientation Screen::orientation() {
    return S().orientation;
}
void Screen::Set(int width, int height) {
    // Negative sizes are stored as 0, so readers may still meet a zero.
    S().width = std::max(0, width);
    S().height = std::max(0, height);
}
void Screen::SetOrientation(DeviceOrientation orientation) {
    S().orientation = orientation;
}

} // namespace engine
