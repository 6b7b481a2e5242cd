#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>

namespace engine {
class Text;
}

namespace Quarn::Tovra::Minigames::DecisionesPeligrosas {

// A panel that pops up with a text and shrinks away; its object carries a canvas group.
class EndgamePanel : public engine::Component {
public:
    engine::Ref<engine::Text> textLabel;

    void ShowPanel(const std::string& text);
    void HidePanel();

    void Start() override;
    static void Register(engine::TypeBuilder<EndgamePanel>& t);
};

} // namespace Quarn::Tovra::Minigames::DecisionesPeligrosas
