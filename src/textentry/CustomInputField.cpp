/*
 * Keeps the typed text in _text and derives from it what the label and the placeholder show.
 * SetText cuts, masks or stars the text and then starts BoundsCheck, which fits the label at the
 * end of the frame. Presses run beside this: PointerDown and StartInput fade the image and hand
 * the field to UIKeyboard, and PointerUp fades it back. The two paths share the field's routines,
 * so a fade begun while a bounds check is waiting cancels that check.
 */
#include "textentry/CustomInputField.h"

#include "textentry/UIKeyboard.h"
#include "textentry/Utf8Chars.h"

#include "audio/AudioCueSequence.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

namespace Tovra::Framework {

TOVRA_REGISTER_TYPE(CustomInputField, "Tovra.Framework.CustomInputField");

void CustomInputField::Register(engine::TypeBuilder<CustomInputField>& t) {
    t.Base<engine::Selectable>();
    t.Setting("textComponent", &CustomInputField::textComponent);
    t.Setting("placeholder", &CustomInputField::placeholder);
    t.Setting("cursor", &CustomInputField::cursor);
    t.Setting("format", &CustomInputField::format);
    t.Setting("minChars", &CustomInputField::minChars);
    t.Setting("maxChars", &CustomInputField::maxChars);
    t.Setting("isNumeric", &CustomInputField::isNumeric);
    t.Setting("allowNumbersOnly", &CustomInputField::allowNumbersOnly);
    t.Setting("allowSpecialCharactersAndNumbers", &CustomInputField::allowSpecialCharactersAndNumbers);
    t.Setting("isPassword", &CustomInputField::isPassword);
    t.Setting("isAdjustable", &CustomInputField::isAdjustable);
    t.Setting("SizeLimit", &CustomInputField::SizeLimit);
    t.Setting("DefaultValue", &CustomInputField::DefaultValue);
    t.Setting("autoDeactivate", &CustomInputField::autoDeactivate);
    t.Setting("autoAdvance", &CustomInputField::autoAdvance);
    t.Setting("sequence", &CustomInputField::sequence);
    t.Setting("ChangeKeyboardSize", &CustomInputField::ChangeKeyboardSize);
}

// Walks the text and the mask together. A character is copied only where the mask has an X, and a
// hyphen that follows is added at once, without waiting for the next character: with "XXXX-XXXX",
// "1234" gives "1234-" and "12345" gives "1234-5". Characters left over when the mask runs out are
// not shown.
std::string CustomInputField::ApplyFormat(const std::string& text, const std::string& mask) {
    std::string out;
    std::size_t m = 0;
    for (char32_t c : Utf8Chars::Decode(text)) {
        if (m < mask.size() && mask[m] == 'X') {
            Utf8Chars::Append(out, c);
            ++m;
        }
        if (m < mask.size() && mask[m] == '-') {
            out += '-';
            ++m;
        }
    }
    return out;
}

void CustomInputField::SetText(const std::string& value) {
    _text = value;
    // A maxChars of 0 or less means no limit here; otherwise one character more than maxChars is
    // kept, so 12 lets 13 through. InputValidatorBase::ValidateInput adds the same one, so change
    // both together. Cutting decoded characters rather than bytes keeps a multi-byte character
    // whole.
    if (maxChars > 0) {
        auto chars = Utf8Chars::Decode(_text);
        if (chars.size() > static_cast<std::size_t>(maxChars) + 1) {
            chars.resize(static_cast<std::size_t>(maxChars) + 1);
            _text = Utf8Chars::Encode(chars);
        }
    }
    const std::size_t count = Utf8Chars::Count(_text);
    const std::string stars(count, '*');
    engine::Text* label = textComponent.get();
    engine::Text* hint = placeholder.get();
    if (format.empty()) {
        if (label) label->text = _text;
        if (hint) hint->gameObject()->SetActive(_text.empty());
    } else {
        const std::string formatted = ApplyFormat(_text, format);
        if (label) label->text = formatted;
        if (hint) {
            // What was typed over the mask, so the rest still shows as mask characters; a password
            // shows a star in place of every typed character (the mask's hyphens only are mask).
            auto overlay = Utf8Chars::Decode(formatted);
            if (isPassword)
                for (char32_t& c : overlay)
                    if (c != U'-') c = U'*';
            // With the mask "XXXX-XXXX", "123" makes the placeholder read "123X-XXXX", and "12345"
            // in a password field makes it "****-*XXX".
            auto mask = Utf8Chars::Decode(format);
            for (std::size_t i = 0; i < overlay.size() && i < mask.size(); ++i)
                mask[i] = overlay[i];
            hint->text = Utf8Chars::Encode(mask);
            hint->gameObject()->SetActive(true);
        }
    }
    // Must come after both branches, as each writes readable text into the label. The stars follow
    // the typed characters alone, so the label has no mask hyphens.
    if (isPassword && label) label->text = stars;
    if (isAdjustable && label && !label->text.empty() && gameObject()->activeInHierarchy()) {
        // Dropping the waiting check first leaves a single one pending, however often the text
        // changes within a frame.
        StopRoutine("BoundsCheck");
        StartRoutine(BoundsCheck(), "BoundsCheck");
    }
}

engine::Routine CustomInputField::BoundsCheck() {
    // The label's new text is measured only after the frame's other work, and the label is looked
    // up after the wait because it may have gone meanwhile.
    co_await engine::EndOfFrame();
    engine::Text* label = textComponent.get();
    if (!label) co_return;
    engine::SceneObject* textObj = label->gameObject();
    auto* fitter = textObj->GetComponent<engine::ContentSizeFitter>();
    const float width = engine::UiLayout::Size(gameObject()).x;
    const float preferred = label->preferredWidth();
    if (preferred > width - 2 * SizeLimit) {
        // Left on, the fitter would set the width from the text again and undo the size computed
        // below. The other branch turns it back on once the text fits.
        if (fitter) fitter->SetEnabled(false);
        engine::RectTransform* r = textObj->rectTransform();
        engine::SceneObject* parent = textObj->parent();
        if (!r || !parent) co_return;
        // The text's right edge goes SizeLimit inside the field's; its left edge stays.
        const float parentWidth = engine::UiLayout::Size(parent).x;
        // Converts anchors, pivot and offset into edges within the parent, then back. With a
        // parent 200 wide, anchors and pivot at 0.5, offset 0, width 100 and SizeLimit 10: the
        // reference is 100, left is 50, right is 190, so the new width is 140 and the offset 50 +
        // 70 - 100 = 20, which keeps left at 50.
        const float span = (r->anchorMax.x - r->anchorMin.x) * parentWidth;
        const float oldWidth = span + r->sizeDelta.x;
        const float reference =
            (r->anchorMin.x + (r->anchorMax.x - r->anchorMin.x) * r->pivot.x) * parentWidth;
        const float left = reference + r->anchoredPosition.x - r->pivot.x * oldWidth;
        const float right = parentWidth - SizeLimit;
        const float newWidth = right - left;
        r->sizeDelta.x = newWidth - span;
        r->anchoredPosition.x = left + r->pivot.x * newWidth - reference;
    } else if (fitter) {
        fitter->SetEnabled(true);
    }
}

engine::Image* CustomInputField::FadedImage() const {
    return GetComponent<engine::Image>();
}

void CustomInputField::FadeTo(engine::Color target, float duration) {
    // A new fade also ends a bounds check under way.
    StopAllRoutines();
    // Two running fades would both write the image's colour.
    fade_.Kill();
    engine::Image* image = FadedImage();
    if (!image) return;
    if (!gameObject()->activeInHierarchy() || duration <= 0) {
        image->color = target;
        return;
    }
    // Starting from the colour shown now, a release halfway through the press fade goes back
    // without a jump.
    const engine::Color start = image->color;
    fade_ =
        engine::Tween::Value(
            0, 1, duration,
            [image, start, target](float k) { image->color = engine::Color::Lerp(start, target, k); }, image)
            .SetEase(engine::Ease::Linear)
            .OnComplete([image, target] { image->color = target; });
}

void CustomInputField::OnDisable() {
    engine::Selectable::OnDisable();
    fade_.Kill();
}

void CustomInputField::OnPointerDown(engine::PointerEventData& e) {
    engine::Selectable::OnPointerDown(e);
    PointerDown();
}

void CustomInputField::OnPointerUp(engine::PointerEventData& e) {
    engine::Selectable::OnPointerUp(e);
    PointerUp();
}

void CustomInputField::PointerDown() {
    // Read before anything below can change it, so one press is judged by one state throughout.
    const bool wasInteractable = IsInteractable();
    if (wasInteractable) {
        FadeTo(colors.pressedColor, colors.fadeDuration);
        if (ChangeKeyboardSize) UIKeyboard::SetBiggerKeySizeAndUpdate(this);
        UIKeyboard::Show(this);
    }
    if (autoDeactivate && wasInteractable) {
        // Turned off after the fade has begun: the release then finds the field not interactable
        // and leaves it in the pressed colour. autoAdvance has an effect only together with
        // autoDeactivate.
        interactable = false;
        if (autoAdvance)
            if (AudioCueSequence* s = sequence.get()) s->Advance();
    }
}

void CustomInputField::PointerUp() {
    if (IsInteractable()) FadeTo(colors.normalColor, colors.fadeDuration);
}

void CustomInputField::StartInput() {
    if (!IsInteractable()) return;
    FadeTo(colors.pressedColor, colors.fadeDuration);
    UIKeyboard::Show(this);
}

void CustomInputField::CancelInput() {
    SetText("");
    UIKeyboard::EndInput();
}

void CustomInputField::Start() {
    engine::Selectable::Start();
    // Brings the label and the placeholder in line with the text held so far; with a mask and no
    // text, this is what puts the bare mask into the placeholder.
    SetText(_text);
}

} // namespace Tovra::Framework
