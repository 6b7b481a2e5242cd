#pragma once

#include "core/MonoSingleton.h"

#include "engine/core/Math.h"
#include "engine/core/Template.h"
#include "engine/tween/TweenHandle.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace engine {
class Image;
class Sprite;
} // namespace engine

namespace Tovra::Framework {

class CustomInputField;
class KeyboardKey;

// The app's own on-screen keyboard: an alphanumeric panel and a numeric pad, built from layout
// tables when the singleton is set up, sliding up under the focused input field and typing into it.
class UIKeyboard : public Quarn::Framework::Utils::MonoSingleton<UIKeyboard> {
public:
    enum class EShiftState : std::int32_t { Off = 0, SingleChar = 1, Hold = 2 };

    // The characters that stand for the function keys in the layout tables.
    static constexpr char32_t kBackspace = 8;
    static constexpr char32_t kEnter = 10;
    static constexpr char32_t kShift = U'/';
    static constexpr float kSlideSeconds = 0.25f;

    engine::Ref<engine::SceneObject> root;
    engine::Ref<engine::SceneObject> numericRoot;
    engine::Vector2 keySize{80, 80};
    engine::Ref<engine::Image> dimmer;
    engine::TemplateRef keyButtonTemplate;
    engine::TemplateRef enterKeyButtonTemplate;
    engine::TemplateRef specialKeyButtonTemplate;
    std::shared_ptr<engine::Sprite> shiftIcon;
    std::shared_ptr<engine::Sprite> backspaceIcon;
    std::shared_ptr<engine::Sprite> enterIcon;

    // Class-wide: survives hiding, showing and scene changes.
    static inline EShiftState shiftState = EShiftState::Off;
    // Listeners called with every character typed, after it has been applied.
    using CharListener = Quarn::Framework::Delegates::SimpleDelegate<char32_t>;
    static int AddCharInputListener(CharListener listener);
    static void RemoveCharInputListener(int id);

    static void Show(CustomInputField* inputField);
    static void Hide();
    static void EndInput();
    static void InputChar(char32_t c);
    static void SetBiggerKeySizeAndUpdate(CustomInputField* inputField);
    static void EnableEnter();
    static void DisableEnter();
    static CustomInputField* currentInputField();

    void ToUpper();
    void ToLower();
    void ShowDimmer();
    void HideDimmer();

    // What was built (tests and the scene's own checks look at them).
    const std::vector<engine::Ref<KeyboardKey>>& builtKeys() const { return allKeys; }
    KeyboardKey* shift() const;
    // The first key of that character in the alphanumeric panel (or the numeric one), or null.
    KeyboardKey* FindKey(char32_t c, bool numeric = false) const;
    engine::Vector2 restPosition() const { return position; }

    void Init() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    static void Register(engine::TypeBuilder<UIKeyboard>& t);

private:
    using Table = std::vector<std::vector<char32_t>>;
    using Sizes = std::vector<std::vector<float>>;
    using ColorIndices = std::vector<std::vector<int>>;

    void BuildKeyboard(engine::SceneObject* parent, const Sizes& sizes, const ColorIndices& colorIndices,
                       const Table& table, bool isNumeric);
    void DiscardKeys(engine::SceneObject* parent);
    void AddAccents(KeyboardKey* key);
    void SetShiftState(EShiftState state);
    void SetInteractableUnder(engine::SceneObject* panel, bool allowSpecial, bool numeric);
    engine::SceneObject* ShownPanel() const;
    void SlideIn(engine::SceneObject* panel);
    void SlideOut(engine::SceneObject* panel);
    void FadeDimmer(float from, float to, float duration);

    engine::Vector2 position;
    // The panel's slide and the dimmer's fade; hiding the keyboard ends both where they are.
    engine::TweenHandle slide_, dimmerFade_;
    std::vector<engine::Ref<engine::SceneObject>> enterKeys;
    engine::Ref<KeyboardKey> shiftKey;
    engine::Ref<CustomInputField> inputField;
    std::vector<engine::Ref<KeyboardKey>> allKeys;
    std::array<engine::Color, 3> colors{engine::Color{1, 1, 1, 1}, engine::Color{0.9f, 0.9f, 1, 1},
                                        engine::Color{1, 1, 0.8f, 1}};
    Sizes keySizes, numericKeySizes;
    ColorIndices keyColors, numericKeyColors;
    Table keys, numericKeys;
    std::vector<std::vector<char32_t>> specialChars;

    static inline std::vector<std::pair<int, CharListener>> charInputDelegate;
    static inline int nextListenerId = 1;
};

} // namespace Tovra::Framework
