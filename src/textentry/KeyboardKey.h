#pragma once

#include "audio/OptimizedGameObject.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/ColorBlock.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class Image;
class Selectable;
class Text;
} // namespace engine

namespace Tovra::Framework {

// A key of the on-screen keyboard. A press longer than a quarter of a second opens its accent popup;
// the release types the accent the finger ended on, or the key's own character.
class KeyboardKey : public OptimizedGameObject,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler {
public:
    static constexpr float kLongPress = 0.25f;

    engine::Ref<engine::Image> icon;
    engine::Ref<engine::SceneObject> specialCharsRoot;
    // The accent chosen in the popup; a space means none.
    char32_t specialCharacter = U' ';

    char32_t character() const { return _character; }
    // Also writes the key's label (function keys show their icon, or a word when there is none).
    void SetCharacter(char32_t c);
    void ToUpper();
    void ToLower();

    bool popupOpen() const { return specialCharactersShown; }
    engine::Text* label() const;
    engine::Selectable* control() const;
    // The graphic that takes the key's colour: the control's target graphic, else the key's image.
    engine::Graphic* face() const;

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void Start() override;
    void Update() override;
    static void Register(engine::TypeBuilder<KeyboardKey>& t);

    // The word shown on a function key that has no icon.
    static const char* FunctionLabel(char32_t c);

private:
    char32_t _character = U' ';
    double pressTime = -1;
    bool specialCharactersShown = false;
};

// A key of an accent popup: the finger sliding onto it chooses its accent.
class SpecialKeyboardKey : public OptimizedGameObject,
                           public engine::IPointerEnterHandler,
                           public engine::IPointerExitHandler {
public:
    engine::ColorBlock colorBlock;
    engine::Ref<engine::Graphic> targetGraphic;
    engine::Vector3 from{1, 1, 1};
    engine::Vector3 to{1.125f, 1.125f, 1.125f};
    engine::Ref<KeyboardKey> parentKeyboardKey;

    char32_t character() const { return _character; }
    void SetCharacter(char32_t c);
    void Reset();

    void OnPointerEnter(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;
    void OnDisable() override;
    // Each starts from the present value, replacing the one before.
    void ScaleTo(engine::Vector3 scale, float duration);
    void ColorTo(engine::Color color, float duration);
    static void Register(engine::TypeBuilder<SpecialKeyboardKey>& t);

private:
    void StopAnimations();

    char32_t _character = U' ';
    engine::TweenHandle scaling_, colouring_;
};

} // namespace Tovra::Framework
