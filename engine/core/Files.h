#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Whole-file operations. Every file written whole goes to a temporary file in the same folder that
// is then renamed over the old one, so a crash never leaves half a file behind.
struct Files {
    static bool WriteAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);
    static std::optional<std::string> Read(const std::string& path);
    static bool Exists(const std::string& path);
    static bool Delete(const std::string& path);
    static bool EnsureDirectory(const std::string& path);
    // File names (not paths) in the folder matching a pattern with "*" wildcards, sorted.
    static std::vector<std::string> List(const std::string& dir, std::string_view pattern);
    static bool Matches(std::string_view name, std::string_view pattern);
};

// The app's writable, persistent folder (user files, stored settings, outbox).
struct AppData {
    static const std::string& Path();
    static void SetPath(const std::string& dir);
    // The per-user data folder the platform suggests when none is given.
    static std::string DefaultPath();
};

} // namespace engine
