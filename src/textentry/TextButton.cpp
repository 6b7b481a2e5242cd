/*
 * A press copies this object's current label text into the field and re-enables the keyboard's
 * enter keys; Awake must have cached the label first.
 */
#include "textentry/TextButton.h"

#include "textentry/CustomInputField.h"
#include "textentry/UIKeyboard.h"

#include "engine/ui/Text.h"

namespace Tovra::Framework {

TOVRA_REGISTER_TYPE(TextButton, "Tovra.Framework.TextButton");

void TextButton::Register(engine::TypeBuilder<TextButton>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("inputField", &TextButton::inputField);
}

void TextButton::Awake() {
    cachedText = engine::Ref<engine::Text>(GetComponent<engine::Text>());
}

void TextButton::OnPointerDown(engine::PointerEventData&) {
    // With no field or label the copy is skipped.
    if (CustomInputField* field = inputField.get(); field && cachedText) field->SetText(cachedText->text);
    UIKeyboard::EnableEnter();
}

} // namespace Tovra::Framework
