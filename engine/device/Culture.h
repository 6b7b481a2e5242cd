#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

// Culture-aware number parsing and currency formatting by culture name ("es-HN", "en-US").
// Backed by ICU; the culture is built once per name and kept.
class Culture {
public:
    // The device's culture (from the environment on a desktop, e.g. LANG=es_HN.UTF-8).
    static std::string CurrentName();
    // Parses the whole text as a number in the culture; nullopt when any of it is not a number.
    static std::optional<double> Parse(const std::string& text, const std::string& cultureName);
    // The culture's currency format: symbol, grouping and its number of currency decimals.
    static std::string FormatCurrency(double value, const std::string& cultureName);
    // Sorts ascending with the culture's string comparison ("á" beside "a", not after "z").
    static void Sort(std::vector<std::string>& items, const std::string& cultureName);
};

} // namespace engine
