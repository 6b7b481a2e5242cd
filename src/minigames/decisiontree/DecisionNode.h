#pragma once

#include "engine/core/Component.h"

namespace Quarn::Tovra::Minigames::DecisionesPeligrosas {

// A marker the scenes put on decision pictures; it does nothing itself.
class DecisionNode : public engine::Component {
public:
    static void Register(engine::TypeBuilder<DecisionNode>& t) { t.Base<engine::Component>(); }
};

} // namespace Quarn::Tovra::Minigames::DecisionesPeligrosas
