#include "userdata/TovraPluginBridge.h"

std::string TovraPluginBridge::GetUserEmail() {
    return engine::Config::Get(DeviceSettings::deviceEmail);
}
