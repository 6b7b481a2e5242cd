/*
 * Trims whitespace and steps through UTF-8 by the top bits of each byte, without checking that the
 * text is valid.
 */
#include "engine/core/Text.h"

#include <cctype>

namespace engine {

std::string_view TextUtil::Trim(std::string_view s) {
    // The cast matters: isspace is undefined for negative char values.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::size_t TextUtil::CodePointLength(unsigned char lead) {
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
}

std::size_t TextUtil::CountCodePoints(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

void TextUtil::PopCodePoint(std::string& s) {
    // Drops continuation bytes (10xxxxxx) until a lead byte is gone: C3 A9 loses A9, then C3.
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}

} // namespace engine
