/*
 * Answers questions about the settings, the debug switch and the version, and passes saves on. A
 * replacement function is tested first, so while it is set the app manager is not consulted for
 * that question. Without a manager, the lists come back empty and debug is false.
 */
#include "userdata/UserDataHooks.h"

#include "core/AppVersion.h"
#include "core/TovraApp.h"
#include "userdata/TovraSaveCache.h"

using Tovra::Framework::Managers::TovraApp;
using Tovra::Framework::Managers::TovraSaveCache;

namespace {

// The held app manager only: asking for Instance would make one, settings-less, as a side effect.
TovraApp* HeldApp() {
    return TovraApp::instance.get();
}

// Null without a manager and also for a manager without settings, so callers need one test.
const TovraSettings* Settings() {
    auto* app = HeldApp();
    return app ? app->settings.get() : nullptr;
}

} // namespace

std::vector<std::string> UserDataHooks::Municipalities() {
    if (municipalities) return municipalities();
    auto* s = Settings();
    return s ? s->GetMunicipalities() : std::vector<std::string>{};
}

std::vector<Milestone> UserDataHooks::Milestones() {
    if (milestones) return milestones();
    auto* s = Settings();
    return s && s->progress ? s->progress->milestones : std::vector<Milestone>{};
}

bool UserDataHooks::Debug() {
    if (debug) return debug();
    auto* app = HeldApp();
    return app && app->debug;
}

std::string UserDataHooks::AppVersion() {
    return appVersion ? appVersion() : Tovra::AppVersion();
}

void UserDataHooks::SaveUserData(const UserData& userData) {
    if (saveUserData) {
        saveUserData(userData);
        return;
    }
    // Saving comes first, so a pass started on the next line finds this record among the user
    // files.
    TovraSaveCache::SaveUserData(userData);
    if (TovraApp::internetAvailable() && TovraApp::hooks().syncUserCache) TovraApp::hooks().syncUserCache();
}

void UserDataHooks::Reset() {
    // These are static, so a replacement stays in force for later tests until it is cleared here.
    municipalities = nullptr;
    milestones = nullptr;
    saveUserData = nullptr;
    debug = nullptr;
    appVersion = nullptr;
}
