/*
 * Stores a material's shader name and colours, with "_Color" routed to the public color field and
 * other names kept in a map.
 */
#include "engine/render/Material.h"

namespace engine {

TOVRA_REGISTER_TYPE(Material, "engine.render.Material");

void Material::Register(TypeBuilder<Material>& t) {
    t.Setting("shader", &Material::shader);
    t.Setting("color", &Material::color);
}

void Material::SetColor(std::string_view property, Color value) {
    if (property == "_Color")
        color = value;
    else
        colors_[std::string(property)] = value;
}

// A property that was never set reads as white; HasProperty tells that apart from a stored white.
Color Material::GetColor(std::string_view property) const {
    if (property == "_Color") return color;
    auto it = colors_.find(property);
    return it == colors_.end() ? Color::White() : it->second;
}

bool Material::HasProperty(std::string_view property) const {
    return property == "_Color" || colors_.count(property) > 0;
}

} // namespace engine
