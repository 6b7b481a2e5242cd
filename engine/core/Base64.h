#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Standard Base64 (RFC 4648 alphabet, '=' padding), as stored pictures and peers expect it.
class Base64 {
public:
    static std::string Encode(std::span<const std::uint8_t> bytes);
    static std::string Encode(std::string_view bytes);
    // Empty optional when the text is not valid Base64. CR and LF are skipped (wrapped text);
    // any other character outside the alphabet, a bad length or misplaced padding is an error.
    static std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);
};

} // namespace engine
