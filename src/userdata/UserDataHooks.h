#pragma once

#include "core/TovraSettings.h"

#include <functional>
#include <string>
#include <vector>

class UserData;

// What the user data takes from the app manager (TovraApp) and its settings asset. Each answer comes
// from the held TovraApp when there is one; a function set here answers instead (tests, tools).
struct UserDataHooks {
    static inline std::function<std::vector<std::string>()> municipalities;
    static inline std::function<std::vector<Milestone>()> milestones;
    static inline std::function<void(const UserData&)> saveUserData;
    static inline std::function<bool()> debug;
    static inline std::function<std::string()> appVersion;

    // The municipality names of the settings, in list order; none without settings.
    static std::vector<std::string> Municipalities();
    // The progress milestones of the settings; none without settings.
    static std::vector<Milestone> Milestones();
    // The app manager's debug switch, which turns on the optional log lines.
    static bool Debug();
    // The app's version text.
    static std::string AppVersion();
    // TovraApp.SaveUserData: writes the user's file and, online, starts the synchronisation.
    static void SaveUserData(const UserData& userData);

    static void Reset();
};
