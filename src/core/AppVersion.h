#pragma once

#include <string>

namespace Tovra {

// The app's version text ("1.0.0"), the project's version in the build. Only AppVersion.cpp sees
// the build's define, so a new version recompiles one file.
std::string AppVersion();

} // namespace Tovra
