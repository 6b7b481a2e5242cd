/*
 * Ties the setting names used by a scene to the four fields; a key renamed here would no longer
 * match scenes that use the old one.
 */
#include "media/PhotoButtons.h"

#include "engine/core/SceneObject.h"

#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"

TOVRA_REGISTER_TYPE(PhotoButtons, "PhotoButtons");

void PhotoButtons::Register(engine::TypeBuilder<PhotoButtons>& t) {
    t.Base<engine::Component>();
    t.Setting("photoButton", &PhotoButtons::photoButton);
    t.Setting("frameButton", &PhotoButtons::frameButton);
    t.Setting("photo", &PhotoButtons::photo);
    t.Setting("scale", &PhotoButtons::scale);
}
