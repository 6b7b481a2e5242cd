/*
 * Handles a click on a colour swatch: the two indexes are checked, the colour index is stored as
 * text, and the linked avatar, if there is one, is painted at once. The key uses the prefix that
 * Pig::Start reads, so the same choice is applied again when the avatar next starts.
 */
#include "exercises/PigColorButton.h"

#include "exercises/Pig.h"
#include "userdata/UserDataManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <string>

TOVRA_REGISTER_TYPE(PigColorButton, "PigColorButton");

void PigColorButton::Register(engine::TypeBuilder<PigColorButton>& t) {
    t.Base<engine::Component>();
    t.Setting("pig", &PigColorButton::pig);
    t.Setting("accessoryIndex", &PigColorButton::accessoryIndex);
    t.Setting("colorIndex", &PigColorButton::colorIndex);
}

void PigColorButton::OnPointerClick(engine::PointerEventData&) {
    // A swatch outside the table would store a colour the avatar cannot show later.
    if (colorIndex < 0 || colorIndex >= static_cast<int>(Pig::colors.size()) || accessoryIndex < 0) {
        engine::Log::Warning("PigColorButton on '" + gameObject()->name + "': colour " +
                             std::to_string(colorIndex) + " of accessory " + std::to_string(accessoryIndex) +
                             " is not one the avatar has");
        return;
    }
    // Stored before the avatar is looked up, so the choice is kept even with no pig linked. Colour
    // 4 for accessory 2 writes "4" under the prefix followed by 2.
    UserDataManager::SetValueForKey(Pig::kColorKeyPrefix + std::to_string(accessoryIndex),
                                    std::to_string(colorIndex));
    if (Pig* p = pig.get()) p->SetAccessoryColor(accessoryIndex, colorIndex);
}
