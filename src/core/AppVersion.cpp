/*
 * Returns the build's version define as a string.
 */
#include "core/AppVersion.h"

namespace Tovra {

std::string AppVersion() {
    return TOVRA_APP_VERSION;
}

} // namespace Tovra
