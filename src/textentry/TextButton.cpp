#include "textentry/TextButton.h"

#include "textentry/CustomInputField.h"
#include "textentry/UIKeyboard.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

namespace Tovra::Framework {

TOVRA_REGISTER_TYPE(TextButton, "Tovra.Framework.TextButton");

void TextButton::Register(engine::TypeBuilder<TextButton>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("inputField", &TextButton::inputField);
}

void TextButton::Awake() {
    // The label may sit on the button itself or on a child drawn over its face.
    cachedText = engine::Ref<engine::Text>(gameObject()->GetComponentInChildren<engine::Text>(true));
}

void TextButton::OnPointerDown(engine::PointerEventData&) {
    if (CustomInputField* field = inputField.get(); field && cachedText) field->SetText(cachedText->text);
    UIKeyboard::EnableEnter();
}

} // namespace Tovra::Framework
