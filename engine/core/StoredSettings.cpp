/*
 * Keeps the settings as one JSON object in memory, shared by the whole process and guarded by one
 * mutex. The first access after start or Reload reads the file; later ones work on memory alone.
 * Each change updates memory and then hands the complete document to a background write, so
 * readers see a new value without waiting for the disk.
 */
#include "engine/core/StoredSettings.h"

#include "engine/core/Files.h"
#include "engine/core/JsonValue.h"
#include "engine/core/Log.h"

#include <mutex>

namespace engine {
namespace {

struct State {
    std::mutex mutex;
    bool loaded = false;
    JsonValue values = JsonValue::MakeObject();
};

State& S() {
    static State s;
    return s;
}

// The caller must hold the mutex, as for Save.
void EnsureLoaded(State& s) {
    if (s.loaded) return;
    // Set before the read, so a missing or broken file counts as an empty store and isn't read
    // again on each access.
    s.loaded = true;
    s.values = JsonValue::MakeObject();
    std::string path = StoredSettings::FilePath();
    auto text = Files::Read(path);
    if (!text) return;
    std::string error;
    auto doc = JsonValue::Parse(*text, &error);
    if (!doc || !doc->IsObject()) {
        // Kept aside rather than overwritten, so whatever it held can still be looked at.
        std::string aside = Files::KeepAside(path);
        Log::Warning("Stored settings in " + path + " could not be read (" + (doc ? "not an object" : error) +
                     "); starting with none." +
                     (aside.empty() ? std::string() : " The old file is kept as " + aside + "."));
        return;
    }
    s.values = std::move(*doc);
}

void Save(State& s) {
    // Dump runs on the calling thread under its lock, so the text is a consistent snapshot even if
    // another thread changes a value right after.
    Files::WriteAtomicInBackground(StoredSettings::FilePath(), s.values.Dump(), "The stored settings");
}

} // namespace

std::string StoredSettings::FilePath() {
    return AppData::Path() + "/storedsettings.json";
}

std::string StoredSettings::GetString(std::string_view key, std::string_view fallback) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    auto* v = s.values.Find(key);
    // A value of another type counts as absent: the getters don't convert.
    return v && v->IsString() ? v->AsString() : std::string(fallback);
}

void StoredSettings::SetString(std::string_view key, std::string value) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    s.values.Set(key, JsonValue(std::move(value)));
    Save(s);
}

int StoredSettings::GetInt(std::string_view key, int fallback) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    auto* v = s.values.Find(key);
    return v && v->IsInt() ? static_cast<int>(v->AsInt()) : fallback;
}

void StoredSettings::SetInt(std::string_view key, int value) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    s.values.Set(key, JsonValue(value));
    Save(s);
}

float StoredSettings::GetFloat(std::string_view key, float fallback) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    auto* v = s.values.Find(key);
    // Integers are refused: after SetInt("v", 3), GetFloat("v", 1) returns 1.
    return v && v->IsNumber() && !v->IsInt() ? static_cast<float>(v->AsDouble()) : fallback;
}

void StoredSettings::SetFloat(std::string_view key, float value) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    s.values.Set(key, JsonValue(value));
    Save(s);
}

bool StoredSettings::HasKey(std::string_view key) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    // Ignores the value's type, so a key can exist while a getter of another type still returns
    // its fallback.
    return s.values.Has(key);
}

void StoredSettings::DeleteKey(std::string_view key) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    // An absent key erases nothing, but the file is still written.
    std::erase_if(s.values.MutObject(), [&](auto& m) { return m.first == key; });
    Save(s);
}

void StoredSettings::DeleteAll() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // Marks the store as loaded without reading it, so the next access can't bring the old file's
    // values back.
    s.loaded = true;
    s.values = JsonValue::MakeObject();
    Save(s);
}

void StoredSettings::Reload() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // The old values stay in memory until the next access, where EnsureLoaded replaces them.
    s.loaded = false;
}

} // namespace engine
