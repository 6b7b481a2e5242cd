#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Numbers stored as text in the user's data: decimal, optional sign, surrounding white space allowed.
struct NumberText {
    static std::optional<std::int64_t> ParseInt64(std::string_view text);
    // Empty when the text is not a whole number or does not fit an int.
    static std::optional<int> ParseInt(std::string_view text);
    // In the device's culture.
    static std::optional<float> ParseFloat(std::string_view text);
    // Throws std::invalid_argument naming the text.
    static int ParseIntOrThrow(std::string_view text);
    static float ParseFloatOrThrow(std::string_view text);
};
