#include "engine/core/Config.h"

#include "engine/core/Files.h"
#include "engine/core/JsonValue.h"
#include "engine/core/Log.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct Setting {
    const char* name;
    const char* env;
    const char* fallback;
    bool secret;
};

// The one table of deployment settings; the environment names are the documented ones.
const Setting kSettings[] = {
    {"urlType", "TOVRA_URL_TYPE", "Development", false},
    {"developmentHost", "TOVRA_DEVELOPMENT_HOST", "http://127.0.0.1:8080", false},
    {"productionHost", "TOVRA_PRODUCTION_HOST", "", false},
    {"appToken", "TOVRA_APP_TOKEN", "", true},
    {"connectivityUrl", "TOVRA_CONNECTIVITY_URL", "", false},
    {"httpConnectTimeoutSeconds", "TOVRA_HTTP_CONNECT_TIMEOUT", "10", false},
    {"httpStallSeconds", "TOVRA_HTTP_STALL", "30", false},
    {"httpTimeoutSeconds", "TOVRA_HTTP_TIMEOUT", "60", false},
    {"httpMaxAnswerBytes", "TOVRA_HTTP_MAX_ANSWER_BYTES", "16777216", false},
    {"smtpHost", "TOVRA_SMTP_HOST", "", false},
    {"smtpPort", "TOVRA_SMTP_PORT", "587", false},
    {"smtpUser", "TOVRA_SMTP_USER", "", false},
    {"smtpPassword", "TOVRA_SMTP_PASSWORD", "", true},
    {"smtpFrom", "TOVRA_SMTP_FROM", "", false},
    {"smtpCaFile", "TOVRA_SMTP_CA_FILE", "", false},
    {"smtpSecurity", "TOVRA_SMTP_SECURITY", "starttls", false}, // starttls, smtps, or none (loopback only)
    {"smtpTimeoutSeconds", "TOVRA_SMTP_TIMEOUT", "30", false},
    {"deviceEmail", "TOVRA_DEVICE_EMAIL", "", false},
    {"developerKeys", "TOVRA_DEVELOPER_KEYS", "false", false},
    {"audio", "TOVRA_AUDIO", "", false}, // "none": never open a sound device
    // "auto", "synthetic", "none" or the path of a V4L2 device.
    {"webcam", "TOVRA_WEBCAM", "auto", false},
};

struct State {
    std::mutex mutex;
    bool loaded = false;
    std::map<std::string, std::string, std::less<>> file;
    std::map<std::string, std::string, std::less<>> overrides;
};

State& S() {
    static State s;
    return s;
}

const Setting* Lookup(std::string_view name) {
    for (auto& s : kSettings)
        if (name == s.name) return &s;
    return nullptr;
}

void LoadLocked(State& s) {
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
    if (auto* s = Lookup(name)) return s->env;
    // Settings added without a table row still get a predictable variable: camelCase to TOVRA_SNAKE.
    std::string env = "TOVRA_";
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') env += '_';
        env += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    return env;
}

namespace {
std::string GetLocked(State& s, std::string_view name) {
    if (auto it = s.overrides.find(name); it != s.overrides.end()) return it->second;
    if (const char* env = std::getenv(Config::EnvironmentName(name).c_str())) return env;
    if (!s.loaded) LoadLocked(s);
    if (auto it = s.file.find(name); it != s.file.end()) return it->second;
    if (auto* def = Lookup(name)) return def->fallback;
    return {};
}
} // namespace

std::string Config::Get(std::string_view name) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    std::string value = GetLocked(s, name);
    // The connectivity check goes to the development host unless one is set.
    if (value.empty() && name == "connectivityUrl") value = GetLocked(s, "developmentHost");
    return value;
}

int Config::GetInt(std::string_view name, int fallback) {
    std::string v = Get(name);
    try {
        std::size_t used = 0;
        int n = std::stoi(v, &used);
        return used == v.size() ? n : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

double Config::GetDouble(std::string_view name, double fallback) {
    std::string v = Get(name);
    try {
        std::size_t used = 0;
        double n = std::stod(v, &used);
        return used == v.size() ? n : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

bool Config::GetBool(std::string_view name, bool fallback) {
    std::string v = Get(name);
    if (v == "true" || v == "1" || v == "yes") return true;
    if (v == "false" || v == "0" || v == "no") return false;
    return fallback;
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
    s.loaded = false;
}

bool Config::IsSecret(std::string_view name) {
    auto* s = Lookup(name);
    return s && s->secret;
}

} // namespace engine
