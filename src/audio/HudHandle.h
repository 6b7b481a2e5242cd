#pragma once

#include <functional>

namespace Tovra::Framework {

// The lesson's HUD (screens/HUD, above audio) as the audio cues reach it: the app's wiring points it
// at the HUD of the loaded scenes. Unset, there is no HUD.
struct HudHandle {
    // Tells the HUD "Done" after so many seconds of scaled time; false when no HUD is loaded.
    static inline std::function<bool(double seconds)> done;

    static bool Done(double seconds) { return done && done(seconds); }
};

} // namespace Tovra::Framework
