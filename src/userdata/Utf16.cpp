/*
 * Works out the UTF-16 size by stepping over UTF-8 sequences, without building the converted text.
 */
#include "userdata/Utf16.h"

std::size_t Utf16::ByteCount(std::string_view s) {
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The length is checked first, so the loop below never reads past the end.
        bool valid = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; valid && k < len; ++k)
            valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (!valid) {
            ++units;
            // Moves on by one byte only, so a valid character right after a bad byte still counts.
            ++i;
            continue;
        }
        // Four-byte sequences need a surrogate pair: "a" and one emoji of four bytes make 1 + 2
        // units, 6 bytes.
        units += len == 4 ? 2 : 1;
        i += len;
    }
    return units * 2;
}
