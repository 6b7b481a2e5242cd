#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Whole-file operations. Every file written whole goes to a temporary file in the same folder that
// is then renamed over the old one, so a crash never leaves half a file behind.
struct Files {
    // The file is the owner's alone (0600): user files hold passwords and photos. The temporary
    // copy is named path + ".tmp" + the writer's process id + "-" + a serial.
    static bool WriteAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);
    // The same on the file writer's thread, so the caller never waits on the disk: writes (and
    // deletions) are done one at a time in the order they were asked for, and until a file's last
    // one is done, Read, Exists and List answer with what it will hold. A failure is logged as
    // "<what> cannot be written: <why>".
    static void WriteAtomicInBackground(const std::string& path, std::string bytes, std::string what);
    // Returns once every write and deletion asked for so far is on the disk (tests, shutdown).
    static void WaitForWrites();
    // Called on the writer's thread after each background write, done or failed (crash tests).
    using WrittenListener = std::function<void(const std::string& path, std::string_view bytes, bool ok)>;
    static void SetWrittenListener(WrittenListener listener);
    // Deletes the temporary copies, among the folder's names matching the pattern, that a save
    // stopped halfway left behind: those whose writing process is gone. Copies of a process still
    // running (this one too) are in flight and stay. Returns how many went.
    static std::size_t RemoveStaleTemporaries(const std::string& dir, std::string_view pattern = "*");
    // Renames a damaged file out of the way, to path + ".unreadable" or, when a copy kept earlier
    // has that name, ".unreadable-2", "-3", ...: a kept copy is never overwritten. The name used, or
    // empty when the file could not be moved.
    static std::string KeepAside(const std::string& path);
    static std::optional<std::string> Read(const std::string& path);
    static bool Exists(const std::string& path);
    // A file with background writes pending is deleted in turn after them.
    static bool Delete(const std::string& path);
    static bool EnsureDirectory(const std::string& path);
    // File names (not paths) in the folder matching a pattern with "*" wildcards, sorted.
    static std::vector<std::string> List(const std::string& dir, std::string_view pattern);
    static bool Matches(std::string_view name, std::string_view pattern);
};

// The app's writable, persistent folder (user files, stored settings, outbox).
struct AppData {
    static const std::string& Path();
    // Makes the folder when it is missing, keeps it the owner's alone (0700) and removes the
    // temporary copies of saves a crash interrupted.
    static void SetPath(const std::string& dir);
    // The per-user data folder the platform suggests when none is given.
    static std::string DefaultPath();
};

} // namespace engine
