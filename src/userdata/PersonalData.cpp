#include "userdata/PersonalData.h"

#include <array>

namespace {
constexpr std::array<std::string_view, 5> kPersonalKeys = {"Usuario.NumeroIdentidad", "Usuario.Nombre",
                                                           "Usuario.Apellido", "Usuario.Telefono",
                                                           "Usuario.FechaDeNacimiento"};
constexpr std::string_view kFilePrefix = "userDataCache_";
constexpr std::string_view kFileSuffix = ".db";
} // namespace

bool PersonalData::IsPersonalKey(std::string_view key) {
    for (std::string_view k : kPersonalKeys)
        if (key == k) return true;
    return false;
}

std::string PersonalData::Mask(std::string_view value) {
    return value.empty() ? std::string() : std::string(kMask);
}

std::string PersonalData::ForLog(std::string_view key, std::string_view value) {
    return IsPersonalKey(key) ? Mask(value) : std::string(value);
}

std::string PersonalData::FileNameForLog(std::string_view fileName) {
    const std::string_view slash = fileName.starts_with('/') ? "/" : "";
    std::string_view name = fileName.substr(slash.size());
    if (!name.starts_with(kFilePrefix) || !name.ends_with(kFileSuffix)) return std::string(fileName);
    std::string_view code =
        name.substr(kFilePrefix.size(), name.size() - kFilePrefix.size() - kFileSuffix.size());
    return std::string(slash) + std::string(kFilePrefix) + Mask(code) + std::string(kFileSuffix);
}
