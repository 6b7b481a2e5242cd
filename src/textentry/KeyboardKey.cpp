#include "textentry/KeyboardKey.h"

#include "textentry/UIKeyboard.h"
#include "textentry/Utf8Chars.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <limits>

namespace Tovra::Framework {

TOVRA_REGISTER_TYPE(KeyboardKey, "Tovra.Framework.KeyboardKey");
TOVRA_REGISTER_TYPE(SpecialKeyboardKey, "Tovra.Framework.SpecialKeyboardKey");

namespace {
// Infinite, so that the time elapsed since the press comes out as minus infinity in Update and a
// key at rest can't reach the long-press limit.
constexpr double kNotPressed = std::numeric_limits<double>::infinity();
}

void KeyboardKey::Register(engine::TypeBuilder<KeyboardKey>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("icon", &KeyboardKey::icon);
    t.Setting("specialCharsRoot", &KeyboardKey::specialCharsRoot);
}

const char* KeyboardKey::FunctionLabel(char32_t c) {
    switch (c) {
    case UIKeyboard::kBackspace:
        return "←";
    case UIKeyboard::kEnter:
        return "Aceptar";
    case UIKeyboard::kShift:
        return "Mayús";
    default:
        return nullptr;
    }
}

engine::Text* KeyboardKey::label() const {
    return gameObject()->GetComponentInChildren<engine::Text>(true);
}

engine::Selectable* KeyboardKey::control() const {
    return GetComponent<engine::Selectable>();
}

engine::Graphic* KeyboardKey::face() const {
    if (auto* c = control(); c && c->targetGraphic) return c->targetGraphic.get();
    return GetComponent<engine::Image>();
}

void KeyboardKey::SetCharacter(char32_t c) {
    _character = c;
    engine::Text* text = label();
    // The character is stored before this check, so a key without a text still types.
    if (!text) return;
    if (const char* word = FunctionLabel(c))
        text->text = icon && icon->gameObject()->activeSelf() ? "" : word;
    else
        text->text = Utf8Chars::Of(c);
}

void KeyboardKey::ToUpper() {
    SetCharacter(Utf8Chars::ToUpper(_character));
    // The search passes true to reach popup keys whose root is switched off, so that the popup
    // later opens in the same case as its key.
    for (auto* special : gameObject()->GetComponentsInChildren<SpecialKeyboardKey>(true))
        special->SetCharacter(Utf8Chars::ToUpper(special->character()));
}

void KeyboardKey::ToLower() {
    SetCharacter(Utf8Chars::ToLower(_character));
    for (auto* special : gameObject()->GetComponentsInChildren<SpecialKeyboardKey>(true))
        special->SetCharacter(Utf8Chars::ToLower(special->character()));
}

void KeyboardKey::Start() {
    pressTime = kNotPressed;
}

void KeyboardKey::OnPointerDown(engine::PointerEventData&) {
    engine::Selectable* c = control();
    if (!c || !c->IsInteractable()) return;
    pressTime = engine::Time::time();
    // The dimmer becomes the last sibling first and the key after it, so a key that shares the
    // dimmer's parent comes after it in the order. Swapping the two steps would put the dimmer
    // last.
    if (UIKeyboard* keyboard = UIKeyboard::instance.get())
        if (engine::Image* dimmer = keyboard->dimmer.get()) dimmer->gameObject()->SetAsLastSibling();
    gameObject()->SetAsLastSibling();
}

void KeyboardKey::Update() {
    if (specialCharactersShown) return;
    if (const double held = engine::Time::time() - pressTime; held <= kLongPress) {
        // A key held still sends no events: the long press comes due by itself.
        if (pressTime != kNotPressed)
            if (auto* w = engine::World::Current()) w->WakeIn(kLongPress - held + 1e-3);
        return;
    }
    specialCharactersShown = true;
    if (engine::SceneObject* root = specialCharsRoot.get()) {
        root->SetActive(true);
        if (root->childCount() > 0)
            if (UIKeyboard* keyboard = UIKeyboard::instance.get()) keyboard->ShowDimmer();
    }
}

void KeyboardKey::OnPointerUp(engine::PointerEventData&) {
    engine::Selectable* c = control();
    if (!c || !c->IsInteractable()) return;
    const char32_t typed = specialCharacter == U' ' ? _character : specialCharacter;
    // Listeners run inside InputChar and may destroy this key, so the reference is checked before
    // a member is touched again.
    engine::Ref<KeyboardKey> self(this);
    UIKeyboard::InputChar(typed);
    if (!self) return;
    // Popup keys are reset before their root is switched off below, so that the popup opens next
    // time at its resting size and colour and not halfway through a highlight.
    for (auto* special : gameObject()->GetComponentsInChildren<SpecialKeyboardKey>(false))
        special->Reset();
    if (UIKeyboard* keyboard = UIKeyboard::instance.get())
        if (keyboard->dimmer && keyboard->dimmer->gameObject()->activeSelf()) keyboard->HideDimmer();
    if (engine::SceneObject* root = specialCharsRoot.get()) root->SetActive(false);
    pressTime = kNotPressed;
    specialCharacter = U' ';
    specialCharactersShown = false;
}

// ---- accent popup keys ----

void SpecialKeyboardKey::Register(engine::TypeBuilder<SpecialKeyboardKey>& t) {
    // parentKeyboardKey is not among the settings; while it is unset, the key animates but chooses
    // no accent.
    t.Base<OptimizedGameObject>();
    t.Setting("colorBlock", &SpecialKeyboardKey::colorBlock);
    t.Setting("targetGraphic", &SpecialKeyboardKey::targetGraphic);
    t.Setting("from", &SpecialKeyboardKey::from);
    t.Setting("to", &SpecialKeyboardKey::to);
}

void SpecialKeyboardKey::SetCharacter(char32_t c) {
    _character = c;
    if (auto* text = gameObject()->GetComponentInChildren<engine::Text>(true)) text->text = Utf8Chars::Of(c);
}

void SpecialKeyboardKey::Reset() {
    StopAnimations();
    if (engine::Graphic* g = targetGraphic.get()) g->color = colorBlock.normalColor;
    transform().localScale = from;
}

void SpecialKeyboardKey::OnPointerEnter(engine::PointerEventData&) {
    ScaleTo(to, 0.125f);
    ColorTo(colorBlock.highlightedColor, colorBlock.fadeDuration);
    if (KeyboardKey* key = parentKeyboardKey.get()) key->specialCharacter = _character;
}

void SpecialKeyboardKey::OnPointerExit(engine::PointerEventData&) {
    ScaleTo(from, 0.125f);
    ColorTo(colorBlock.normalColor, colorBlock.fadeDuration);
    if (KeyboardKey* key = parentKeyboardKey.get()) key->specialCharacter = U' ';
}

// Each puts its first value at once and its last exactly at its end, like every animation of the
// keyboard; a key that is hidden stops where it is.

void SpecialKeyboardKey::ScaleTo(engine::Vector3 scale, float duration) {
    scaling_.Kill();
    const engine::Vector3 start = transform().localScale;
    engine::Transform* t = &transform();
    scaling_ = engine::Tween::Value(
                   0, 1, duration,
                   [t, start, scale](float x) {
                       t->localScale = engine::Vector3::Lerp(start, scale, x * x * (3 - 2 * x));
                   },
                   this)
                   .SetEase(engine::Ease::Linear)
                   .OnComplete([t, scale] { t->localScale = scale; });
}

void SpecialKeyboardKey::ColorTo(engine::Color color, float duration) {
    colouring_.Kill();
    engine::Graphic* g = targetGraphic.get();
    if (!g) return;
    if (duration <= 0) {
        g->color = color;
        return;
    }
    const engine::Color start = g->color;
    colouring_ = engine::Tween::Value(
                     0, 1, duration,
                     [g, start, color](float k) { g->color = engine::Color::Lerp(start, color, k); }, g)
                     .SetEase(engine::Ease::Linear)
                     .OnComplete([g, color] { g->color = color; });
}

void SpecialKeyboardKey::OnDisable() {
    StopAnimations();
}

void SpecialKeyboardKey::StopAnimations() {
    scaling_.Kill();
    colouring_.Kill();
}

} // namespace Tovra::Framework
