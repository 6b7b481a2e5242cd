/*
 * Registers the two authoring settings and hands out one shared instance. The first call to
 * Instance decides between the stored resource and defaults, and later calls return that same
 * object.
 */
#include "localization/LocalizationSettings.h"

#include "engine/core/Resources.h"

TOVRA_REGISTER_TYPE(Quarn::Framework::Localization::LocalizationSettings,
                    "Quarn.Framework.Localization.LocalizationSettings");

namespace Quarn::Framework::Localization {

void LocalizationSettings::Register(engine::TypeBuilder<LocalizationSettings>& t) {
    t.Setting("localizationDocKey", &LocalizationSettings::localizationDocKey);
    t.Setting("localizationFilePath", &LocalizationSettings::localizationFilePath);
}

std::shared_ptr<LocalizationSettings> LocalizationSettings::Instance() {
    if (!instance) instance = engine::Resources::Load<LocalizationSettings>(SETTINGS_ASSET_NAME);
    if (!instance) {
        // The defaults are cached like a loaded asset, so a resource that appears later is not
        // picked up.
        instance = std::make_shared<LocalizationSettings>();
        instance->name = SETTINGS_ASSET_NAME;
    }
    return instance;
}

} // namespace Quarn::Framework::Localization
