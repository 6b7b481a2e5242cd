#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Small text helpers. Text is UTF-8 throughout; these count and cut by code point, never by byte.
struct TextUtil {
    static std::string_view Trim(std::string_view s);
    // Length in bytes of the code point that starts with this byte (1 for a stray continuation).
    static std::size_t CodePointLength(unsigned char lead);
    static std::size_t CountCodePoints(std::string_view s);
    // Removes the last code point.
    static void PopCodePoint(std::string& s);
};

} // namespace engine
