/*
 * Turns a C++ type into its dotted name, whole or cut after the last dot, as MonoSingleton needs
 * for messages and resource lookup.
 */
#include "core/MonoSingleton.h"

namespace Quarn::Framework::Utils::detail {

std::string FullTypeName(const std::type_info& type) {
    return engine::DottedTypeName(type);
}

std::string SimpleTypeName(const std::type_info& type) {
    std::string full = FullTypeName(type);
    auto dot = full.rfind('.');
    return dot == std::string::npos ? full : full.substr(dot + 1);
}

} // namespace Quarn::Framework::Utils::detail
