#pragma once

#include <string>

namespace Quarn::Tovra::Minigames::PlazaTentacion {

// A whole amount of money as the app's settings write it; the bare number while no app manager
// with settings is loaded.
std::string PlazaMoneyText(long amount);

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
