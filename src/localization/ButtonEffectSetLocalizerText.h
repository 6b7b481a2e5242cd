#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"

#include <string>

namespace engine {
class SceneObject;
}

namespace Quarn::Framework::Localization {

// On a pointer click on its object, puts the text of key in sheet into the label. The label is the
// scene object of the text element (scenes may name the text component too:
// {"object": id, "component": "Text"}).
class ButtonEffectSetLocalizerText : public engine::Component, public engine::IPointerClickHandler {
public:
    std::string sheet;
    std::string key;
    engine::Ref<engine::SceneObject> label;

    void OnPointerClick(engine::PointerEventData&) override { OnPointerClick(); }
    // What a click does; also reachable as the named message "OnPointerClick".
    void OnPointerClick();

    static void Register(engine::TypeBuilder<ButtonEffectSetLocalizerText>& t);
};

} // namespace Quarn::Framework::Localization
