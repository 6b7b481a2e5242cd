/*
 * Converts between UTF-8 bytes and code points so that text can be handled one character at a
 * time. Decode and Encode are the two directions; Count measures what Decode yields, while Encode
 * and Of both build their bytes through Append. The case functions work on decoded code points, so
 * text goes through Decode before them and Encode after.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tovra::Framework {

// Typed text is UTF-8; the keyboard and the fields count, cut and change case by character.
struct Utf8Chars {
    // The lead byte gives the sequence length and the top bits of the value. For "ñ", bytes 0xC3
    // 0xB1, 0xC3 >> 5 is 6, so n is 2 and cp starts at 3; then (3 << 6) | 0x31 gives 0xF1.
    static std::vector<char32_t> Decode(std::string_view s) {
        std::vector<char32_t> out;
        for (std::size_t i = 0; i < s.size();) {
            auto b = static_cast<unsigned char>(s[i]);
            int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
            char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1f) : n == 3 ? (b & 0x0f) : (b & 0x07);
            for (int k = 1; k < n; ++k) {
                // A sequence cut off by the end of the text stops here and still counts as one
                // character.
                if (i + k >= s.size()) break;
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
            }
            out.push_back(cp);
            i += static_cast<std::size_t>(n);
        }
        return out;
    }
    static void Append(std::string& s, char32_t c) {
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else if (c < 0x800) {
            s += static_cast<char>(0xc0 | (c >> 6));
            s += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            s += static_cast<char>(0xe0 | (c >> 12));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            s += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            s += static_cast<char>(0xf0 | (c >> 18));
            s += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            s += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    static std::string Encode(const std::vector<char32_t>& chars) {
        std::string s;
        for (char32_t c : chars)
            Append(s, c);
        return s;
    }
    static std::string Of(char32_t c) {
        std::string s;
        Append(s, c);
        return s;
    }
    static std::size_t Count(std::string_view s) { return Decode(s).size(); }
    // The Latin letters the keyboard shows (ASCII and the Latin-1 accented ones, ñ and ç among them).
    static char32_t ToUpper(char32_t c) {
        if (c >= 'a' && c <= 'z') return c - 32;
        // Upper and lower case lie 32 apart in Latin-1 too: 0xF1 (ñ) becomes 0xD1 (Ñ). 0xF7 is the
        // division sign, so it is left out.
        if (c >= 0xe0 && c <= 0xfe && c != 0xf7) return c - 32;
        return c;
    }
    static char32_t ToLower(char32_t c) {
        if (c >= 'A' && c <= 'Z') return c + 32;
        if (c >= 0xc0 && c <= 0xde && c != 0xd7) return c + 32;
        return c;
    }
};

} // namespace Tovra::Framework
