/*
 * Selects the work MinigameManager::Update does each frame: money display, countdown or nothing.
 */
#pragma once

namespace Quarn::Tovra::Minigames::PlazaTentacion {

enum class EMiniGameState { DRAGGING_STATE = 0, FALLING_OBJECT_STATE = 1, SICK_STATE = 2 };

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
