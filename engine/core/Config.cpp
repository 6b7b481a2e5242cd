/*
 * Resolves named settings as text, trying a runtime override, then an environment variable, then
 * settings.json in the app data folder, then the declared fallback. Everything lives in one State
 * behind a mutex, and the helpers ending in Locked expect the caller to hold it. Get does the
 * lookup, and the typed getters parse its result after the lock is released. The file is read when
 * a lookup first gets that far, then kept until Load or ClearOverrides.
 */
#include "engine/core/Config.h"

#include "engine/core/Files.h"
#include "engine/core/JsonValue.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

namespace engine {
namespace {

// declared holds bare pointers, so a declared ConfigSetting must outlive its use here. The
// transparent std::less<> lets the maps be searched by string_view without building a string.
struct State {
    std::mutex mutex;
    std::vector<const ConfigSetting*> declared;
    bool loaded = false;
    std::map<std::string, std::string, std::less<>> file;
    std::map<std::string, std::string, std::less<>> overrides;
};

// Built on first use, so it is ready even when called during static initialisation.
State& S() {
    static State s;
    return s;
}

const ConfigSetting* LookupLocked(const State& s, std::string_view name) {
    for (const ConfigSetting* d : s.declared)
        if (name == d->name) return d;
    return nullptr;
}

std::string DerivedEnvironmentName(std::string_view name) {
    // A setting without a declaration still gets a predictable variable: camelCase to TOVRA_SNAKE.
    std::string env = "TOVRA_";
    // maxUsers becomes TOVRA_MAX_USERS. Each capital gets its own underscore, so userID gives
    // TOVRA_USER_I_D; digits and other characters pass unchanged.
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') env += '_';
        env += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    return env;
}

void LoadLocked(State& s) {
    // Set before reading, so a missing or broken file is tried once, not on each lookup.
    s.loaded = true;
    s.file.clear();
    std::string path = AppData::Path() + "/settings.json";
    auto text = Files::Read(path);
    if (!text) return;
    std::string error;
    auto doc = JsonValue::Parse(*text, &error, true);
    if (!doc || !doc->IsObject()) {
        Log::Warning("The settings file " + path + " cannot be read (" + (doc ? "not an object" : error) +
                     "); using the defaults.");
        return;
    }
    for (auto& [k, v] : doc->AsObject()) {
        // Strings are stored without JSON quotes; other values keep their JSON text, so true
        // reaches ParseBool as "true". A null entry counts as absent.
        if (v.IsString())
            s.file[k] = v.AsString();
        else if (!v.IsNull())
            s.file[k] = v.Dump();
    }
}

} // namespace

void Config::Load() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    LoadLocked(s);
}

std::string Config::EnvironmentName(std::string_view name) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (auto* d = LookupLocked(s, name)) return d->environment;
    return DerivedEnvironmentName(name);
}

namespace {

std::optional<std::string> FindLocked(State& s, std::string_view name, const std::string& environment) {
    if (auto it = s.overrides.find(name); it != s.overrides.end()) return it->second;
    // A variable that is set but empty still wins over the file; only a null result moves on.
    if (const char* env = std::getenv(environment.c_str())) return std::string(env);
    if (!s.loaded) LoadLocked(s);
    if (auto it = s.file.find(name); it != s.file.end()) return it->second;
    return std::nullopt;
}

// The whole text must be used up: "12px" stops after 2 of 4 characters and is refused. Empty text
// and numbers out of range throw, which also ends in nullopt.
std::optional<int> ParseInt(const std::string& v) {
    try {
        std::size_t used = 0;
        int n = std::stoi(v, &used);
        if (used == v.size()) return n;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// stod accepts "inf" and "nan" too, so callers can receive a non-finite number.
std::optional<double> ParseDouble(const std::string& v) {
    try {
        std::size_t used = 0;
        double n = std::stod(v, &used);
        if (used == v.size()) return n;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Matching is exact and lower case, so "True" or "on" yields nullopt and the caller's fallback
// applies.
std::optional<bool> ParseBool(const std::string& v) {
    if (v == "true" || v == "1" || v == "yes") return true;
    if (v == "false" || v == "0" || v == "no") return false;
    return std::nullopt;
}

} // namespace

std::string Config::Get(const ConfigSetting& setting) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return FindLocked(s, setting.name, setting.environment).value_or(setting.fallback);
}

int Config::GetInt(const ConfigSetting& setting) {
    // A value of "abc" with a declared fallback of "30" gives 30; 0 is left for a fallback that
    // does not parse either.
    return ParseInt(Get(setting)).value_or(ParseInt(setting.fallback).value_or(0));
}

double Config::GetDouble(const ConfigSetting& setting) {
    return ParseDouble(Get(setting)).value_or(ParseDouble(setting.fallback).value_or(0));
}

bool Config::GetBool(const ConfigSetting& setting) {
    return ParseBool(Get(setting)).value_or(ParseBool(setting.fallback).value_or(false));
}

std::string Config::Get(std::string_view name) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    const ConfigSetting* declared = LookupLocked(s, name);
    auto value = FindLocked(s, name, declared ? declared->environment : DerivedEnvironmentName(name));
    if (value) return *value;
    return declared ? declared->fallback : std::string();
}

int Config::GetInt(std::string_view name, int fallback) {
    // An undeclared, unset name yields empty text, which does not parse, so the caller's fallback
    // is returned. A declared fallback comes first when nothing is set, but a set value that does
    // not parse goes straight to the caller's.
    return ParseInt(Get(name)).value_or(fallback);
}

double Config::GetDouble(std::string_view name, double fallback) {
    return ParseDouble(Get(name)).value_or(fallback);
}

bool Config::GetBool(std::string_view name, bool fallback) {
    return ParseBool(Get(name)).value_or(fallback);
}

void Config::Declare(std::span<const ConfigSetting* const> settings) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    for (const ConfigSetting* setting : settings) {
        // Names stay unique: a later declaration replaces the earlier one in place and keeps its
        // position in the list.
        auto same = std::find_if(s.declared.begin(), s.declared.end(), [&](const ConfigSetting* d) {
            return std::string_view(d->name) == setting->name;
        });
        if (same != s.declared.end())
            *same = setting;
        else
            s.declared.push_back(setting);
    }
}

std::vector<const ConfigSetting*> Config::Declared() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.declared;
}

std::string Config::Describe() {
    std::string out;
    // Declared returns a copy made under the lock, so the loop runs without holding it.
    for (const ConfigSetting* d : Declared()) {
        std::string head = std::string("  ") + d->name + " (" + d->environment;
        if (*d->fallback) head += std::string(", default ") + d->fallback;
        head += ")";
        out += head + "\n      " + d->help + "\n";
    }
    return out;
}

void Config::Override(std::string_view name, std::string value) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.overrides[std::string(name)] = std::move(value);
}

void Config::ClearOverrides() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.overrides.clear();
    // The next lookup that gets as far as the file reads it afresh.
    s.loaded = false;
}

bool Config::IsSecret(std::string_view name) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    auto* d = LookupLocked(s, name);
    // A name without a declaration reports false.
    return d && d->secret;
}

} // namespace engine
