/*
 * Keeps one process-wide log whose state is shared by all the static methods and guarded by a
 * single mutex. Write stores a line in the capture, echoes it and appends it to the file under the
 * lock, then calls the listeners after releasing it. Captured, Contains and Count read back the
 * stored lines.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace engine {
namespace {

// The capture is bounded so that a long headless run cannot grow without limit.
constexpr std::size_t kMaxCaptured = 20000;

struct LogState {
    std::mutex mutex;
    std::vector<Log::Entry> captured;
    std::vector<std::pair<int, Log::Listener>> listeners;
    int nextListener = 1;
    FILE* file = nullptr;
    bool echo = true;
};

LogState& State() {
    static LogState* state = new LogState(); // never destroyed: static destructors may still log
    return *state;
}

} // namespace

// The return after the switch covers a value outside the enum.
const char* Log::LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "Info";
    case LogLevel::Warning:
        return "Warning";
    case LogLevel::Error:
        return "Error";
    }
    return "Info";
}

// The mutex is not recursive, so listeners are copied and called unlocked; one that logs or adds a
// listener would otherwise deadlock.
void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    std::vector<Listener> listeners;
    std::string line(text);
    {
        std::lock_guard lock(s.mutex);
        // At 20000 lines the oldest 10000 go at once, so the costly shift of the vector happens
        // rarely.
        if (s.captured.size() >= kMaxCaptured)
            s.captured.erase(s.captured.begin(), s.captured.begin() + kMaxCaptured / 2);
        s.captured.push_back({level, line});
        if (s.echo) std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.c_str());
        if (s.file) {
            std::fprintf(s.file, "[%s] %s\n", LevelName(level), line.c_str());
            // Flushing each line keeps it in the file if the process crashes right afterwards.
            std::fflush(s.file);
        }
        for (auto& [id, l] : s.listeners)
            listeners.push_back(l);
    }
    for (auto& l : listeners)
        l(level, line);
}

// The old file is closed first, so a failed open leaves no log file set.
bool Log::SetFile(const std::string& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

void Log::SetEcho(bool echoToStderr) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = echoToStderr;
}

// Returns a copy, which stays valid while other threads log.
std::vector<Log::Entry> Log::Captured() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.captured;
}

void Log::ClearCapture() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.captured.clear();
}

// The comparison relies on the enum running from least to most severe. Empty text matches any line
// of sufficient level.
bool Log::Contains(std::string_view text, LogLevel atLeast) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    for (auto& e : s.captured)
        if (e.level >= atLeast && e.text.find(text) != std::string::npos) return true;
    return false;
}

// Counts the exact level only, unlike Contains.
std::size_t Log::Count(LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::size_t n = 0;
    for (auto& e : s.captured)
        n += e.level == level;
    return n;
}

int Log::AddListener(Listener listener) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextListener++;
    s.listeners.emplace_back(id, std::move(listener));
    return id;
}

// An unknown id is ignored. Ids are not reused after removal.
void Log::RemoveListener(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.listeners, [id](auto& p) { return p.first == id; });
}

} // namespace engine
