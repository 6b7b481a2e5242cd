/*
 * Turns stored text into numbers strictly: the whole text must be a number, or there is no result.
 * ParseInt narrows what ParseInt64 reads, and the throwing variants wrap the optional ones. Whole
 * numbers are read the same way everywhere, while floats follow the device's culture.
 */
#include "userdata/NumberText.h"

#include "engine/core/Text.h"
#include "engine/device/Culture.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using engine::TextUtil;

std::string_view SkipPlus(std::string_view s) {
    // std::from_chars takes no leading plus, so one is dropped. "+-5" keeps its plus and is
    // therefore refused, as is a lone "+".
    if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
    return s;
}

} // namespace

std::optional<std::int64_t> NumberText::ParseInt64(std::string_view text) {
    auto s = SkipPlus(TextUtil::Trim(text));
    std::int64_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The end pointer must reach the end of the text, or "12a" would pass as 12. A number too
    // large for 64 bits sets r.ec.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<int> NumberText::ParseInt(std::string_view text) {
    auto v = ParseInt64(text);
    // The range is compared in 64 bits, before the cast could lose anything.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*v);
}

std::optional<float> NumberText::ParseFloat(std::string_view text) {
    // In the device's culture, as the values were typed.
    auto d = engine::Culture::Parse(std::string(text), engine::Culture::CurrentName());
    // Beyond single precision there is no float to give (and the conversion would be undefined).
    if (!d || !std::isfinite(*d) || std::fabs(*d) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*d);
}

int NumberText::ParseIntOrThrow(std::string_view text) {
    if (auto v = ParseInt(text)) return *v;
    throw std::invalid_argument("'" + std::string(text) + "' is not a whole number.");
}

float NumberText::ParseFloatOrThrow(std::string_view text) {
    if (auto v = ParseFloat(text)) return *v;
    throw std::invalid_argument("'" + std::string(text) + "' is not a number.");
}
