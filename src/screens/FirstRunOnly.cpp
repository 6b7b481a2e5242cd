/*
 * Swaps a tour object for afterTour, either when Finish is called or as soon as the object wakes
 * with "1" already stored under storedKey. That stored value is all that links one run to the
 * next.
 */
#include "screens/FirstRunOnly.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StoredSettings.h"

TOVRA_REGISTER_TYPE(Tovra::Framework::FirstRunOnly, "Tovra.Framework.FirstRunOnly");

namespace Tovra::Framework {

void FirstRunOnly::Register(engine::TypeBuilder<FirstRunOnly>& t) {
    t.Base<engine::Component>();
    t.Setting("storedKey", &FirstRunOnly::storedKey);
    t.Setting("afterTour", &FirstRunOnly::afterTour);
    t.Message("Finish", &FirstRunOnly::Finish);
}

bool FirstRunOnly::alreadySeen() const {
    return engine::StoredSettings::GetString(storedKey) == "1";
}

void FirstRunOnly::Awake() {
    // On a first run nothing is touched, so afterTour has to start switched off if it is to wait
    // for Finish.
    if (!alreadySeen()) return;
    gameObject()->SetActive(false);
    if (auto* after = afterTour.get()) after->SetActive(true);
}

void FirstRunOnly::Finish() {
    // Without a key the swap below still happens, but the end is not remembered.
    if (storedKey.empty())
        engine::Log::Error("'" + gameObject()->name + "' has no stored key to remember its end by");
    else
        engine::StoredSettings::SetString(storedKey, "1");
    gameObject()->SetActive(false);
    if (auto* after = afterTour.get()) after->SetActive(true);
}

} // namespace Tovra::Framework
