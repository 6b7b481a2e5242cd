#pragma once

#include <string>

// Questions to the device outside the app.
class TovraPluginBridge {
public:
    // The e-mail account of the device's owner: on a desktop the setting "deviceEmail"; empty when
    // unset.
    static std::string GetUserEmail();
};
