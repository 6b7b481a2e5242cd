/*
 * Makes the marker type known to the engine under its namespaced name.
 */
#include "minigames/decisiontree/DecisionNode.h"

namespace Quarn::Tovra::Minigames::DecisionesPeligrosas {

TOVRA_REGISTER_TYPE(DecisionNode, "Quarn.Tovra.Minigames.DecisionesPeligrosas.DecisionNode");

} // namespace Quarn::Tovra::Minigames::DecisionesPeligrosas
