/*
 * Reads the address from the configuration afresh on each call.
 */
#include "userdata/TovraPluginBridge.h"

#include "engine/core/Config.h"

std::string TovraPluginBridge::GetUserEmail() {
    return engine::Config::Get("deviceEmail");
}
