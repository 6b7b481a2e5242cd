#pragma once

#include <cstdint>

namespace Quarn::Tovra::Minigames::PlazaTentacion {

// The one source of chance of the plaza: a seedable generator, so a test or a scripted run can
// replay a game.
struct PlazaRandom {
    // Uniform in [0, 1].
    static float Value();
    // Uniform in [min, maxExclusive).
    static int Range(int min, int maxExclusive);
    // Uniform in [min, max].
    static float Range(float min, float max);
    static void Seed(std::uint32_t seed);
};

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
