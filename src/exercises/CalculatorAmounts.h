#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Amounts of money as whole cents, so that sums and differences shown to the learner are exact:
// typed or stored decimal text in, decimal text out, both in the device's culture.
struct CalculatorAmounts {
    // Empty when the text is not a number in the device's culture (or is beyond any real amount).
    // Digits past the cent are rounded half away from zero.
    static std::optional<std::int64_t> ParseCents(const std::string& text);
    // The shortest decimal text of the amount: "1500", "1234.5", "-0.05", with the device
    // culture's decimal separator and no grouping, which that culture parses back exactly.
    static std::string ToText(std::int64_t cents);
    // The value rounded to cents, half away from zero.
    static std::int64_t RoundToCents(double value);
    // The whole amount at or above the cents.
    static std::int64_t CeilToWhole(std::int64_t cents);
    // The app's money format of a numeric text (TovraSettings.FormatAsMoney through the app
    // manager); the text as it is when no app manager with settings is loaded.
    static std::string FormatAsMoney(const std::string& text);
};
