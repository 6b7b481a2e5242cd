#pragma once

#include <string>
#include <vector>

namespace engine {

// Hand-offs to the desktop: programs are started with an argument vector, never through a shell.
struct Os {
    // Opens an http or https address with the desktop's handler; anything else is refused.
    static bool OpenUrl(const std::string& url);
    // Starts a program without waiting for it; false when it cannot be started.
    static bool Spawn(const std::vector<std::string>& argv);
    static bool IsAndroid() { return false; }
};

} // namespace engine
