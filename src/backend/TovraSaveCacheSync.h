#pragma once

#include "engine/core/Routine.h"

#include <memory>
#include <string>

class UserData;

namespace Tovra::Framework::Managers {

class TovraSaveCache;

// The synchronisation pass of TovraSaveCache (its SyncUserCache, as the app's wiring connects it):
// every user file the backend has not accepted yet goes to "/user/update", then its lessons not yet
// accepted to "/lesson/session", and the file is written again with the backend's copy of the user
// and the merged lessons. The pass runs on the cache's object; its lines go to the cache's Log.
class TovraSaveCacheSync {
public:
    // Starts a pass unless one is running (TovraSaveCache::synching).
    static void SyncUserCache();

private:
    // The cache hosts these routines, so it outlives every step of them.
    static engine::Routine SyncAllUsers(TovraSaveCache* cache);
    static engine::Routine SyncUser(TovraSaveCache* cache, std::string fileName, std::string text,
                                    UserData user, std::shared_ptr<int> accepted);
    // Sends each lesson of the user not yet accepted and merges the answers in.
    static engine::Routine SyncUserProgress(TovraSaveCache* cache, std::shared_ptr<UserData> userData);
};

} // namespace Tovra::Framework::Managers
