#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The platform log: every line goes to stderr (unless silenced), to the log file when one is set,
// to the listeners, and into an in-memory capture that tests and the script runner read.
// Safe to call from any thread; listeners run on the calling thread.
class Log {
public:
    struct Entry {
        LogLevel level;
        std::string text;
    };
    using Listener = std::function<void(LogLevel, const std::string&)>;

    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Appends to the file; an empty path closes it. Returns false when the file cannot be opened.
    static bool SetFile(const std::string& path);
    static void SetEcho(bool echoToStderr);

    static std::vector<Entry> Captured();
    static void ClearCapture();
    // True when a captured line of at least the given level contains the text.
    static bool Contains(std::string_view text, LogLevel atLeast = LogLevel::Info);
    static std::size_t Count(LogLevel level);

    static int AddListener(Listener listener);
    static void RemoveListener(int id);

    static const char* LevelName(LogLevel level);
};

} // namespace engine
