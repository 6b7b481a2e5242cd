#include "exercises/CalculatorAmounts.h"

#include "core/TovraApp.h"

#include "engine/device/Culture.h"

#include <cmath>
#include <cstdlib>

namespace {

// The culture's decimal separator, told by how it reads "0,5": a culture that writes decimals
// with a comma reads one half, one that groups with it does not.
char DecimalSeparator() {
    auto half = engine::Culture::Parse("0,5", engine::Culture::CurrentName());
    return half && *half == 0.5 ? ',' : '.';
}

// Past this no amount of a family's budget goes, and the cents stay exact in a double.
constexpr double kLargest = 1e13;

} // namespace

std::int64_t CalculatorAmounts::RoundToCents(double value) {
    return static_cast<std::int64_t>(std::llround(value * 100.0));
}

std::optional<std::int64_t> CalculatorAmounts::ParseCents(const std::string& text) {
    auto value = engine::Culture::Parse(text, engine::Culture::CurrentName());
    if (!value || !std::isfinite(*value) || std::fabs(*value) > kLargest) return std::nullopt;
    return RoundToCents(*value);
}

std::string CalculatorAmounts::ToText(std::int64_t cents) {
    const bool negative = cents < 0;
    const std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-(cents + 1)) + 1 : static_cast<std::uint64_t>(cents);
    std::string out = negative ? "-" : "";
    out += std::to_string(magnitude / 100);
    const unsigned fraction = static_cast<unsigned>(magnitude % 100);
    if (fraction != 0) {
        out += DecimalSeparator();
        out += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) out += static_cast<char>('0' + fraction % 10);
    }
    return out;
}

std::int64_t CalculatorAmounts::CeilToWhole(std::int64_t cents) {
    std::int64_t whole = cents / 100;
    if (cents % 100 > 0) ++whole;
    return whole;
}

std::string CalculatorAmounts::FormatAsMoney(const std::string& text) {
    const TovraSettings* settings = Tovra::Framework::Managers::TovraApp::LoadedSettings();
    return settings ? settings->FormatAsMoney(text) : text;
}
