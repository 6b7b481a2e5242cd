#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One setting of the deployment, declared beside the code that reads it:
//
//     inline constexpr engine::ConfigSetting kWebcam{
//         "webcam", "TOVRA_WEBCAM", "auto", "auto, synthetic, none or the path of a V4L2 device"};
//     std::string choice = engine::Config::Get(kWebcam);
//
// A program declares the settings it has (Config::Declare) so that `--help` lists them and a lookup
// by name knows their variable and default.
struct ConfigSetting {
    const char* name;        // its key in settings.json
    const char* environment; // the variable that wins over the file
    const char* fallback;    // the value when neither gives one
    const char* help;        // one line for --help
    bool secret = false;     // never written to the log or shown
};

// Settings of the deployment: "settings.json" in the app data folder (a flat JSON object), each
// overridden by its environment variable. This is only the mechanism; the settings are the code's.
struct Config {
    // Reads the file again (after the data folder is set).
    static void Load();

    // The value: one set by code, else the environment variable, else settings.json, else the fallback.
    static std::string Get(const ConfigSetting& setting);
    // The value as a number or switch; the declared fallback when it is none.
    static int GetInt(const ConfigSetting& setting);
    static double GetDouble(const ConfigSetting& setting);
    static bool GetBool(const ConfigSetting& setting);

    // The same by name, for a declared setting or any other key of settings.json (its variable is
    // then the name in TOVRA_SNAKE_CASE, and it has no fallback of its own).
    static std::string Get(std::string_view name);
    static int GetInt(std::string_view name, int fallback);
    static double GetDouble(std::string_view name, double fallback);
    static bool GetBool(std::string_view name, bool fallback);

    // Makes the settings known, in this order after those declared before; declaring one again
    // (by name) replaces it.
    static void Declare(std::span<const ConfigSetting* const> settings);
    static std::vector<const ConfigSetting*> Declared();
    // The declared settings as `--help` shows them: name, variable, default and help, a line each.
    static std::string Describe();

    // Values set by code win over everything (tests, the command line).
    static void Override(std::string_view name, std::string value);
    static void ClearOverrides();
    // Secrets are never written to the log.
    static bool IsSecret(std::string_view name);
    static std::string EnvironmentName(std::string_view name);
};

} // namespace engine
