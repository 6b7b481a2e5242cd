/*
 * Edits a line of text from the frame's typed input while the field holds the shared keyboard
 * focus. Update applies the typed letters to a copy and passes it to SetText, which stores it,
 * refreshes the text element and tells the listeners once per batch.
 */
#include "engine/ui/InputField.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Text.h"
#include "engine/device/Input.h"

namespace engine {
namespace {

// The field that has the keyboard; one at a time.
Ref<InputField>& Focused() {
    static Ref<InputField> focused;
    return focused;
}

} // namespace

TOVRA_REGISTER_TYPE(InputField, "engine.ui.InputField");

void InputField::Register(TypeBuilder<InputField>& t) {
    t.Base<Selectable>();
    t.Setting("textComponent", &InputField::textComponent);
    t.Setting("characterLimit", &InputField::characterLimit);
    t.Setting("text", &InputField::text_);
}

void InputField::SetText(std::string value) {
    if (value == text_) return;
    text_ = std::move(value);
    Show();
    // Iterates over a copy, so a listener may add or remove listeners during the call.
    auto listeners = onValueChanged;
    for (auto& l : listeners)
        l(text_);
}

bool InputField::isFocused() const {
    return Focused().get() == this;
}

void InputField::ActivateInputField() {
    if (interactable) Focused() = Ref<InputField>(this);
}

void InputField::DeactivateInputField() {
    if (!isFocused()) return;
    // Focus is dropped before the listeners run, so they see the field as unfocused and a nested
    // call returns at once.
    Focused().Reset();
    auto listeners = onEndEdit;
    for (auto& l : listeners)
        l(text_);
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::Update() {
    Selectable::Update();
    // Runs even without focus, so text_ overrides changes made directly to the text element.
    Show();
    if (!isFocused()) return;
    const std::string& typed = Input::inputString();
    if (typed.empty()) return;
    std::string value = text_;
    bool ended = false;
    std::size_t i = 0;
    while (i < typed.size()) {
        unsigned char c = static_cast<unsigned char>(typed[i]);
        // Steps by whole code points so that a multi-byte letter is counted and added as one.
        std::size_t len = TextUtil::CodePointLength(c);
        std::string letter = typed.substr(i, len);
        i += len;
        if (letter == "\b") {
            TextUtil::PopCodePoint(value);
        } else if (letter == "\n") {
            // Input after Return in the same batch is dropped.
            ended = true;
            break;
        } else if (static_cast<unsigned char>(letter[0]) >= 0x20 &&
                   (characterLimit <= 0 ||
                    TextUtil::CountCodePoints(value) < static_cast<std::size_t>(characterLimit))) {
            value += letter;
        }
    }
    SetText(std::move(value));
    if (ended) DeactivateInputField();
}

void InputField::Show() {
    if (auto* t = textComponent.get(); t && t->text != text_) t->text = text_;
}

} // namespace engine
