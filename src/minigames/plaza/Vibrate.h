#pragma once

#include "engine/core/Component.h"

namespace Quarn::Tovra::Minigames::PlazaTentacion {

// An endless small up-and-down shake, for decoration.
class Vibrate : public engine::Component {
public:
    static void Register(engine::TypeBuilder<Vibrate>& t);

protected:
    void Start() override;
};

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
