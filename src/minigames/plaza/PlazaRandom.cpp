/*
 * Draws from one shared Mersenne Twister, seeded by random_device on first use, so Seed fixes the
 * draws that follow it.
 */
#include "minigames/plaza/PlazaRandom.h"

#include <random>

namespace Quarn::Tovra::Minigames::PlazaTentacion {

namespace {
std::mt19937& Engine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}
} // namespace

float PlazaRandom::Value() {
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(Engine());
}

int PlazaRandom::Range(int min, int maxExclusive) {
    // An empty range returns min without a draw; Range(0, 3) gives 0, 1 or 2.
    if (maxExclusive <= min) return min;
    return std::uniform_int_distribution<int>(min, maxExclusive - 1)(Engine());
}

float PlazaRandom::Range(float min, float max) {
    return std::uniform_real_distribution<float>(min, max)(Engine());
}

void PlazaRandom::Seed(std::uint32_t seed) {
    Engine().seed(seed);
}

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
