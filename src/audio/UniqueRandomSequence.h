#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quarn::Framework::Utils {

// Random permutations of 0 .. length - 1, handed out one value at a time, pass after pass. The first
// value of a pass is kept from repeating the last value of the pass before (one redraw at most).
class UniqueRandomSequence {
public:
    // A length of 0 or less makes a sequence that has no values: nextValue() is -1 (logged).
    explicit UniqueRandomSequence(int length);

    int nextValue();
    int length() const { return length_; }

    // The next value of the generator kept under `key`, made with `length` on first use; a different
    // length on later calls is ignored. The value is always below `length`: when a generator made
    // longer than asked hands out a value out of that range it is passed over (logged), so a caller
    // indexing an array of `length` entries never runs past it. -1 when `length` is 0 or less.
    static int GetRandomForKey(const std::string& key, int length);

private:
    void Generate();

    std::vector<int> sequence;
    int length_ = 0;
    int previousLastRandom = -1;

    static std::map<std::string, std::unique_ptr<UniqueRandomSequence>>& staticDict();
};

} // namespace Quarn::Framework::Utils
