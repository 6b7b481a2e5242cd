#pragma once

#include <string>
#include <string_view>

namespace engine {

// The persistent key/value store of the app ("SceneToLoad" and the like): a small JSON file in the
// app data folder, written atomically on every change.
struct StoredSettings {
    static std::string GetString(std::string_view key, std::string_view fallback = {});
    static void SetString(std::string_view key, std::string value);
    static int GetInt(std::string_view key, int fallback = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float fallback = 0);
    static void SetFloat(std::string_view key, float value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Forgets what was read, so the next access reads the file of the current data folder.
    static void Reload();
    static std::string FilePath();
};

} // namespace engine
