#include "core/MonoSingleton.h"

#include <cstdlib>
#include <cxxabi.h>

namespace Quarn::Framework::Utils::detail {

std::string FullTypeName(const std::type_info& type) {
    if (auto* info = engine::TypeRegistry::Get(type)) return info->fullName;
    int status = 0;
    char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string s = status == 0 && d ? d : type.name();
    std::free(d);
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string SimpleTypeName(const std::type_info& type) {
    std::string full = FullTypeName(type);
    auto dot = full.rfind('.');
    return dot == std::string::npos ? full : full.substr(dot + 1);
}

} // namespace Quarn::Framework::Utils::detail
