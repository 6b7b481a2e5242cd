#include "minigames/plaza/PlazaMoney.h"

#include "core/TovraApp.h"
#include "core/TovraSettings.h"

namespace Quarn::Tovra::Minigames::PlazaTentacion {

std::string PlazaMoneyText(long amount) {
    const std::string decimal = std::to_string(amount);
    // The held manager only: Instance would make a settings-less one as a side effect.
    auto* app = ::Tovra::Framework::Managers::TovraApp::instance.get();
    if (!app || !app->settings) return decimal;
    return app->settings->FormatAsMoney(decimal);
}

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
