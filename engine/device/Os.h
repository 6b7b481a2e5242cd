#pragma once

#include <string>
#include <vector>

namespace engine {

// Hand-offs to the desktop: programs are started with an argument vector, never through a shell.
struct Os {
    // Opens an http or https address with the desktop's handler; anything else is refused.
    static bool OpenUrl(const std::string& url);
    // Hands a file to the desktop's handler for its type (on a desktop there is no share sheet; the
    // handler offers what the desktop can do with it). Refuses a path that is not an existing file.
    static bool ShareFile(const std::string& path, const std::string& mediaType);
    // Starts a program without waiting for it; false when it cannot be started.
    static bool Spawn(const std::vector<std::string>& argv);
    static bool IsAndroid() { return false; }
};

} // namespace engine
