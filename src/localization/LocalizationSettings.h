#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Type.h"

#include <memory>
#include <string>

namespace Quarn::Framework::Localization {

// The authoring tool's settings: which spreadsheet the texts come from and where the data text is
// written. The running app does not read it.
class LocalizationSettings : public engine::Asset {
public:
    static inline const std::string SETTINGS_ASSET_NAME = "LocalizationSettings";
    static inline const std::string LOCALIZATION_SETTINGS_PATH = "Resources/";

    std::string localizationDocKey;
    std::string localizationFilePath = "Assets/Resources/LocalizationData.txt";

    // The resource "LocalizationSettings", or default settings when there is none.
    static std::shared_ptr<LocalizationSettings> Instance();

    static void Register(engine::TypeBuilder<LocalizationSettings>& t);

private:
    static inline std::shared_ptr<LocalizationSettings> instance;
};

} // namespace Quarn::Framework::Localization
