#pragma once

#include "engine/core/Config.h"

#include <string>

// The device owner's e-mail account, on a desktop.
namespace DeviceSettings {
inline constexpr engine::ConfigSetting deviceEmail{"deviceEmail", "TOVRA_DEVICE_EMAIL", "",
                                                   "the device owner's e-mail account (on a desktop)"};
inline constexpr const engine::ConfigSetting* all[] = {&deviceEmail};
} // namespace DeviceSettings

// Questions to the device outside the app.
class TovraPluginBridge {
public:
    // The e-mail account of the device's owner: on a desktop the setting DeviceSettings::deviceEmail; empty
    // when unset.
    static std::string GetUserEmail();
};
