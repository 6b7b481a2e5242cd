/*
 * Deals out shuffled passes of numbers from one shared random engine. Generate fills sequence with
 * a pass, nextValue takes from its front and refills it as soon as it is empty, and
 * GetRandomForKey keeps one generator per key for the life of the program.
 */
#include "audio/UniqueRandomSequence.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <random>

namespace Quarn::Framework::Utils {
namespace {

std::mt19937& Engine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

int Draw(int length) {
    return std::uniform_int_distribution<int>(0, length - 1)(Engine());
}

} // namespace

UniqueRandomSequence::UniqueRandomSequence(int length) : length_(length) {
    Generate();
}

std::map<std::string, std::unique_ptr<UniqueRandomSequence>>& UniqueRandomSequence::staticDict() {
    // Not deleted, so the generators outlast the destruction of other statics at exit.
    static auto* dict = new std::map<std::string, std::unique_ptr<UniqueRandomSequence>>();
    return *dict;
}

void UniqueRandomSequence::Generate() {
    sequence.clear();
    if (length_ <= 0) return;
    int a = Draw(length_);
    for (int i = 0; i < length_; ++i) {
        // After a push, a still holds that value, so the next round redraws. Clearing
        // previousLastRandom on a redraw keeps length 1 from looping for ever: 0 is refused once,
        // then accepted.
        while (std::find(sequence.begin(), sequence.end(), a) != sequence.end() || a == previousLastRandom) {
            a = Draw(length_);
            previousLastRandom = -1;
        }
        sequence.push_back(a);
    }
}

int UniqueRandomSequence::nextValue() {
    if (sequence.empty()) {
        engine::Log::Warning("UniqueRandomSequence of length " + std::to_string(length_) + " has no values");
        return -1;
    }
    int value = sequence.front();
    sequence.erase(sequence.begin());
    if (sequence.empty()) {
        // Set before Generate, which compares its first draw with it.
        previousLastRandom = value;
        Generate();
    }
    return value;
}

int UniqueRandomSequence::GetRandomForKey(const std::string& key, int length) {
    if (length <= 0) {
        engine::Log::Warning("GetRandomForKey(\"" + key + "\", " + std::to_string(length) +
                             "): nothing to choose from");
        return -1;
    }
    auto& slot = staticDict()[key];
    if (!slot) slot = std::make_unique<UniqueRandomSequence>(length);
    // Made longer than asked now: pass over the values the caller has no entry for, at most a pass
    // and a half, which always reaches one of them since every pass holds every value.
    for (int tries = 0; tries < 2 * slot->length_ + 1; ++tries) {
        int value = slot->nextValue();
        // With length 4 made and 2 asked, leftovers 2, 3 and a new pass opening 2, 3 cost four
        // tries; the fifth fits.
        if (value >= 0 && value < length) return value;
        engine::Log::Warning("GetRandomForKey(\"" + key + "\", " + std::to_string(length) +
                             "): the generator was made with length " + std::to_string(slot->length_) +
                             "; value " + std::to_string(value) + " passed over");
    }
    return -1;
}

} // namespace Quarn::Framework::Utils
