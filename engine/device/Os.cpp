/*
 * Starts desktop programs as child processes and hands them web addresses or files. The two
 * hand-offs check their argument first and then go through Spawn with xdg-open as the program, so
 * a true result says only that the program was started, not that anything was opened.
 */
#include "engine/device/Os.h"

#include "engine/core/Log.h"

#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace engine {

bool Os::Spawn(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // A bare program name is looked up in PATH. The result is an error number, not -1 with errno.
    int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        Log::Warning("Cannot start " + argv[0] + ".");
        return false;
    }
    return true;
}

bool Os::OpenUrl(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    bool control = false;
    for (unsigned char c : url)
        control |= c < 0x20 || c == 0x7f;
    if (!(starts("http://") || starts("https://")) || control) {
        Log::Warning("Only web addresses (http, https) are opened: '" + url + "' refused.");
        return false;
    }
    return Spawn({"xdg-open", url});
}

bool Os::ShareFile(const std::string& path, const std::string& mediaType) {
    (void)mediaType; // xdg-open finds the handler from the file itself
    std::error_code ec;
    bool control = false;
    for (unsigned char c : path)
        control |= c < 0x20 || c == 0x7f;
    // With ec a failed lookup gives false instead of throwing.
    if (path.empty() || control || !std::filesystem::is_regular_file(path, ec)) {
        Log::Warning("Only existing files are shared: '" + path + "' refused.");
        return false;
    }
    // An absolute path, so a name beginning with "-" is never read as an option.
    return Spawn({"xdg-open", std::filesystem::absolute(path, ec).string()});
}

} // namespace engine
