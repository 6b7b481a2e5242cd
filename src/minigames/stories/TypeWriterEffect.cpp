#include "minigames/stories/TypeWriterEffect.h"

TOVRA_REGISTER_TYPE(TypeWriterEffect, "TypeWriterEffect");

void TypeWriterEffect::Register(engine::TypeBuilder<TypeWriterEffect>& t) {
    t.Base<engine::Component>();
    t.Setting("letterPause", &TypeWriterEffect::letterPause);
    t.Setting("message", &TypeWriterEffect::message);
    t.Setting("textComponent", &TypeWriterEffect::textComponent);
    t.Setting("forceFinish", &TypeWriterEffect::forceFinish);
    t.Message("ForceFinish", &TypeWriterEffect::ForceFinish);
}

void TypeWriterEffect::Start() {
    if (auto* label = GetComponent<engine::Text>()) textComponent = engine::Ref<engine::Text>(label);
}

void TypeWriterEffect::SetLabel(const std::string& text) {
    // A typewriter started before its first frame still finds its label.
    if (!textComponent)
        if (auto* label = GetComponent<engine::Text>()) textComponent = engine::Ref<engine::Text>(label);
    if (auto* label = textComponent.get()) label->text = text;
}

void TypeWriterEffect::Clear() {
    StopRoutine("TypeText");
    message.clear();
    SetLabel("");
}

void TypeWriterEffect::StartAnimation(std::string newText) {
    message = std::move(newText);
    SetLabel("");
    forceFinish = false;
    // One typing at a time: a new text replaces the one being typed.
    StopRoutine("TypeText");
    StartRoutine(TypeText(), "TypeText");
}

namespace {
// The length of the UTF-8 character starting with this byte; the texts are Spanish.
std::size_t CharLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}
} // namespace

engine::Routine TypeWriterEffect::TypeText() {
    const std::string text = message;
    std::size_t shown = 0;
    while (shown < text.size()) {
        if (forceFinish) {
            SetLabel(text);
            break;
        }
        shown = std::min(text.size(), shown + CharLength(static_cast<unsigned char>(text[shown])));
        SetLabel(text.substr(0, shown));
        co_await engine::NextFrame();
        co_await engine::Seconds(letterPause);
    }
    if (OnComplete.HasHandlers()) OnComplete.Raise();
}
