/*
 * Converts bytes to Base64 text and back, working on groups of three bytes and four characters.
 * Encoding indexes kAlphabet with six bits at a time; decoding uses kReverse, the inverse table
 * built from it at compile time, so the two cannot disagree. Neither direction keeps state between
 * calls.
 */
#include "engine/core/Base64.h"

#include <array>

namespace engine {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> MakeReverse() {
    std::array<std::int8_t, 256> table{};
    // -1 marks characters outside the alphabet; zero could not serve, being the value of 'A'.
    for (auto& v : table)
        v = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr std::array<std::int8_t, 256> kReverse = MakeReverse();

} // namespace

std::string Base64::Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups, so 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Comparing i + 3 avoids subtracting from an unsigned size, which would wrap for inputs under
    // three bytes. "Hi!" gives the indices 18, 6, 36, 33, hence "SGkh".
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    std::size_t rest = bytes.size() - i;
    // One byte fills the first character and two bits of the second, the rest being zero: "H"
    // becomes "SA==", while "Hi" in the branch below becomes "SGk=".
    if (rest == 1) {
        std::uint32_t v = bytes[i] << 16;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out += "==";
    } else if (rest == 2) {
        std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::string Base64::Encode(std::string_view bytes) {
    return Encode(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::vector<std::uint8_t>> Base64::Decode(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t quad[4];
    int filled = 0;
    // Counts over the whole text and is not reset per group, which is how anything after a padded
    // group gets rejected.
    int padding = 0;
    for (char c : text) {
        if (c == '\r' || c == '\n') continue;
        // Nothing may follow the padding of the last group.
        if (padding > 0 && (c != '=' || filled == 0)) return std::nullopt;
        if (c == '=') {
            // Padding can only fill the last one or two places of a group.
            if (filled < 2) return std::nullopt;
            ++padding;
            // The zero keeps the shifts below aligned; the bytes it would produce are held back by
            // the padding checks.
            quad[filled++] = 0;
        } else {
            std::int8_t v = kReverse[static_cast<unsigned char>(c)];
            if (v < 0) return std::nullopt;
            quad[filled++] = static_cast<std::uint32_t>(v);
        }
        if (filled == 4) {
            std::uint32_t v = (quad[0] << 18) | (quad[1] << 12) | (quad[2] << 6) | quad[3];
            out.push_back(static_cast<std::uint8_t>(v >> 16));
            if (padding < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
            if (padding < 1) out.push_back(static_cast<std::uint8_t>(v));
            filled = 0;
        }
    }
    // A group cut short is an error, so "SGk" without its '=' fails, whereas empty text decodes to
    // an empty vector.
    if (filled != 0) return std::nullopt;
    return out;
}

} // namespace engine
