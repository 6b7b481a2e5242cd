/*
 * Turns the amount into decimal digits and lets the loaded settings format that string, keeping
 * the plain digits when there are none.
 */
#include "minigames/plaza/PlazaMoney.h"

#include "core/TovraApp.h"
#include "core/TovraSettings.h"

namespace Quarn::Tovra::Minigames::PlazaTentacion {

std::string PlazaMoneyText(long amount) {
    const std::string decimal = std::to_string(amount);
    const TovraSettings* settings = ::Tovra::Framework::Managers::TovraApp::LoadedSettings();
    return settings ? settings->FormatAsMoney(decimal) : decimal;
}

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
