#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Math.h"

#include <map>
#include <string>
#include <string_view>

namespace engine {

// How a flat shape is drawn: a shader name and its colour properties. The renderer draws flat
// colours alpha-blended, so "_Color" (the main colour) is what counts; other properties are kept
// for the code that sets them.
class Material : public Asset {
public:
    std::string shader = "Unlit/Color";
    Color color = Color::White();

    void SetColor(std::string_view property, Color value);
    Color GetColor(std::string_view property) const;
    bool HasProperty(std::string_view property) const;

    static void Register(TypeBuilder<Material>& t);

private:
    std::map<std::string, Color, std::less<>> colors_;
};

} // namespace engine
