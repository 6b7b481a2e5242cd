#pragma once

#include "audio/OptimizedGameObject.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class Text;
}

namespace Tovra::Framework {

class CustomInputField;

// A button whose label is put into a field when pressed (a suggestion under a field, say).
class TextButton : public OptimizedGameObject, public engine::IPointerDownHandler {
public:
    engine::Ref<CustomInputField> inputField;

    void OnPointerDown(engine::PointerEventData& e) override;
    void Awake() override;
    static void Register(engine::TypeBuilder<TextButton>& t);

private:
    engine::Ref<engine::Text> cachedText;
};

} // namespace Tovra::Framework
