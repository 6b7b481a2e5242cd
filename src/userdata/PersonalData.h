#pragma once

#include <string>
#include <string_view>

// Identity numbers, names, phone numbers and birth dates never reach the log: a line that would
// carry one keeps its text, with the value masked. (Passwords are not written at all.)
struct PersonalData {
    static constexpr std::string_view kMask = "****";

    // The keys of the user dictionary that hold such a value ("Usuario.NumeroIdentidad", ...).
    static bool IsPersonalKey(std::string_view key);
    // kMask for any text but the empty one, which tells nothing.
    static std::string Mask(std::string_view value);
    // The value itself, or its mask when the key is personal.
    static std::string ForLog(std::string_view key, std::string_view value);
    // A user file's name as the log shows it: "userDataCache_" + kMask + ".db", with the leading "/"
    // when the name has one. Other names come back as they are.
    static std::string FileNameForLog(std::string_view fileName);
};
