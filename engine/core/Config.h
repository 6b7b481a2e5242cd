#pragma once

#include <string>
#include <string_view>

namespace engine {

// Settings of the deployment: "settings.json" in the app data folder (a flat JSON object), each
// overridden by its environment variable.
struct Config {
    // Reads the file again (after the data folder is set).
    static void Load();
    static std::string Get(std::string_view name);
    static int GetInt(std::string_view name, int fallback);
    static double GetDouble(std::string_view name, double fallback);
    static bool GetBool(std::string_view name, bool fallback);
    // Values set by code win over everything (tests, the command line).
    static void Override(std::string_view name, std::string value);
    static void ClearOverrides();
    // Secrets are never written to the log.
    static bool IsSecret(std::string_view name);
    static std::string EnvironmentName(std::string_view name);
};

} // namespace engine
