/*
 * Starts one endless tween on the object's local height.
 */
#include "minigames/plaza/Vibrate.h"

#include "engine/tween/Tween.h"

namespace Quarn::Tovra::Minigames::PlazaTentacion {

TOVRA_REGISTER_TYPE(Vibrate, "Quarn.Tovra.Minigames.PlazaTentacion.Vibrate");

void Vibrate::Register(engine::TypeBuilder<Vibrate>& t) {
    t.Base<engine::Component>();
}

void Vibrate::Start() {
    // Yoyo runs between the starting height and 0.05 above it, 0.02 s each way, so the object does
    // not drift.
    engine::Tween::LocalMoveY(transform(), transform().localPosition.y + 0.05f, 0.02f)
        .SetLoops(-1, engine::LoopType::Yoyo);
}

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
