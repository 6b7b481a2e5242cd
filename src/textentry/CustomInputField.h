#pragma once

#include "engine/core/Component.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/Selectable.h"

#include <string>

namespace engine {
class Image;
class Text;
} // namespace engine

class AudioCueSequence;

namespace Tovra::Framework {

class InputPanel;

// The text field the on-screen keyboard types into: a length limit, an optional display mask
// ("XXXX-XXXX-XXXXX"), password masking, a colour fade on press and a check that keeps long text
// inside the field.
class CustomInputField : public engine::Selectable {
public:
    engine::Ref<engine::Text> textComponent;
    engine::Ref<engine::Text> placeholder;
    engine::Ref<engine::Image> cursor;
    std::string format;
    int minChars = 0;
    int maxChars = 0;
    bool isNumeric = false;
    bool allowNumbersOnly = false;
    bool allowSpecialCharactersAndNumbers = true;
    bool isPassword = false;
    bool isAdjustable = true;
    float SizeLimit = 10;
    std::string DefaultValue;
    bool autoDeactivate = false;
    bool autoAdvance = false;
    engine::Ref<AudioCueSequence> sequence;
    bool ChangeKeyboardSize = false;

    // Set by the panel holding the field on the panel's first frame.
    engine::Ref<InputPanel> inputPanel;

    const std::string& text() const { return _text; }
    // Applies the limit, the mask, the password display and the bounds check.
    void SetText(const std::string& value);

    // What a press does, with or without a pointer event (cue effects press with none).
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void PointerDown();
    void PointerUp();

    // Brings the keyboard up for this field, without key-size change or deactivation.
    void StartInput();
    // Empties the field and ends the input.
    void CancelInput();

    // The text as the mask shows it: each "X" takes a character, each "-" is shown as is.
    static std::string ApplyFormat(const std::string& text, const std::string& mask);

    void Start() override;
    void OnDisable() override;
    static void Register(engine::TypeBuilder<CustomInputField>& t);

private:
    void FadeTo(engine::Color target, float duration);
    engine::Image* FadedImage() const;
    engine::Routine BoundsCheck();

    std::string _text;
    engine::TweenHandle fade_;
};

} // namespace Tovra::Framework
