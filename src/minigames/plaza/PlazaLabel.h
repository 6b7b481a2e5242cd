#pragma once

#include "engine/core/Component.h"

#include <string>

namespace engine {
class SceneObject;
class Text;
} // namespace engine

namespace Quarn::Tovra::Minigames::PlazaTentacion {

// A text of a world object, drawn on the screen's canvas and kept over the object as it moves,
// grows and goes: world pictures carry no text of their own. With `role` "name" or "price" it
// becomes that text of the building it belongs to; otherwise it shows `text` (an option's name in
// the story game).
class PlazaLabel : public engine::Component {
public:
    std::string role;
    std::string text;
    std::string font = "fonts/Andika-Regular.ttf";
    int fontSize = 30;
    engine::Color color{0.125f, 0.196f, 0.247f, 1};
    engine::Vector2 size{240, 50};

    engine::Text* label() const;

    static void Register(engine::TypeBuilder<PlazaLabel>& t);

protected:
    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::SceneObject> labelObject;
};

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
