#pragma once

#include <functional>
#include <string>
#include <vector>

class UserData;

// What the user data needs from the app manager and its settings asset. The app manager fills these
// in at start-up; each one left empty falls back to the behaviour written beside it.
struct UserDataHooks {
    struct ProgressMilestone {
        int lessonID = 0;
        std::string progressKey;
    };
    enum class DeveloperKey { DownArrow, UpArrow };

    // The municipality names of the settings, in list order. Empty: no municipalities.
    static inline std::function<std::vector<std::string>()> municipalities;
    // The progress milestones of the settings. Empty: none.
    static inline std::function<std::vector<ProgressMilestone>()> milestones;
    // The one path by which the signed-in user reaches the disk (and, online, the backend).
    // Empty: the user's file is written (TovraSaveCache::SaveUserData) and nothing is synchronised.
    static inline std::function<void(const UserData&)> saveUserData;
    // The app manager's debug switch, which turns on the optional log lines. Empty: off.
    static inline std::function<bool()> debug;
    // The app's version text. Empty: the version the program was built as.
    static inline std::function<std::string()> appVersion;
    // Whether a hardware key went down this frame. Empty: no keyboard.
    static inline std::function<bool(DeveloperKey)> keyPressedThisFrame;

    static bool Debug() { return debug && debug(); }
    static std::vector<std::string> Municipalities() {
        return municipalities ? municipalities() : std::vector<std::string>{};
    }
    static void Reset() {
        municipalities = nullptr;
        milestones = nullptr;
        saveUserData = nullptr;
        debug = nullptr;
        appVersion = nullptr;
        keyPressedThisFrame = nullptr;
    }
};
