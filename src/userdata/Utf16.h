#pragma once

#include <cstddef>
#include <string_view>

struct Utf16 {
    // The size of UTF-8 text once held as UTF-16, in bytes (two per code unit): the sizes the logs
    // report. A byte that starts no valid sequence counts as one replaced character.
    static std::size_t ByteCount(std::string_view utf8);
};
