#include "textentry/UIKeyboard.h"

#include "textentry/CustomInputField.h"
#include "textentry/InputPanels.h"
#include "textentry/InputValidators.h"
#include "textentry/KeyboardKey.h"
#include "textentry/Utf8Chars.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/device/Input.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace Tovra::Framework {

TOVRA_REGISTER_TYPE(UIKeyboard, "Tovra.Framework.UIKeyboard");

namespace {

// The slide curve: out-quad, 2t - t².
float ShowCurve(float t) {
    // Half the time gives 2 * 0.5 - 0.25 = 0.75, so the motion starts fast and eases out towards
    // 1.
    return 2 * t - t * t;
}

// k is not clamped; the slides pass values from 0 to 1.
engine::Vector2 Lerp(engine::Vector2 a, engine::Vector2 b, float k) {
    return {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k};
}

// Returns a reference, so callers move the object by assigning to the result. The object must have
// a rect transform.
engine::Vector2& Anchored(engine::SceneObject* obj) {
    return obj->rectTransform()->anchoredPosition;
}

float Height(engine::SceneObject* obj) {
    return obj->rectTransform()->sizeDelta.y;
}

bool IsVowel(char32_t c) {
    return c == U'a' || c == U'e' || c == U'i' || c == U'o' || c == U'u';
}

// Keys are named by what they type, so that scripts and tests can find them by path.
std::string KeyName(char32_t c) {
    // Characters 8 and 10 and the space have no visible form, so they get words, while U'q' simply
    // becomes Key_q.
    switch (c) {
    case UIKeyboard::kBackspace:
        return "Key_Backspace";
    case UIKeyboard::kEnter:
        return "Key_Enter";
    case UIKeyboard::kShift:
        return "Key_Shift";
    case U' ':
        return "Key_Space";
    default:
        return "Key_" + Utf8Chars::Of(c);
    }
}

} // namespace

void UIKeyboard::Register(engine::TypeBuilder<UIKeyboard>& t) {
    t.Base<engine::Component>();
    t.Setting("root", &UIKeyboard::root);
    t.Setting("numericRoot", &UIKeyboard::numericRoot);
    t.Setting("keySize", &UIKeyboard::keySize);
    t.Setting("dimmer", &UIKeyboard::dimmer);
    t.Setting("keyButtonTemplate", &UIKeyboard::keyButtonTemplate);
    t.Setting("enterKeyButtonTemplate", &UIKeyboard::enterKeyButtonTemplate);
    t.Setting("specialKeyButtonTemplate", &UIKeyboard::specialKeyButtonTemplate);
    t.Setting("shiftIcon", &UIKeyboard::shiftIcon);
    t.Setting("backspaceIcon", &UIKeyboard::backspaceIcon);
    t.Setting("enterIcon", &UIKeyboard::enterIcon);
}

// Ids count up from 1 and are not reused, so removing with an old id cannot hit a later listener.
int UIKeyboard::AddCharInputListener(CharListener listener) {
    const int id = nextListenerId++;
    charInputDelegate.emplace_back(id, std::move(listener));
    return id;
}

void UIKeyboard::RemoveCharInputListener(int id) {
    std::erase_if(charInputDelegate, [id](const auto& l) { return l.first == id; });
}

void UIKeyboard::Init() {
    const char32_t B = kBackspace, E = kEnter, S = kShift;
    keys = {{U'q', U'w', U'e', U'r', U't', U'y', U'u', U'i', U'o', U'p', U'7', U'8', U'9', B},
            {U'a', U's', U'd', U'f', U'g', U'h', U'j', U'k', U'l', U'ñ', U'4', U'5', U'6', U'-'},
            {U'ç', U'z', U'x', U'c', U'v', U'b', U'n', U'm', U'@', U'#', U'1', U'2', U'3', U'_'},
            {S, U' ', U'.', U'0', E}};
    // Sizes and colours must have the same shape as the key table, because BuildKeyboard reads all
    // three with one row and column index and no range check. Widths are multiples of keySize.x,
    // and each row adds up to the first row's 14 columns: 2 + 8 + 1 + 1 + 2 = 14 in the last.
    keySizes = {
        std::vector<float>(14, 1), std::vector<float>(14, 1), std::vector<float>(14, 1), {2, 8, 1, 1, 2}};
    // Indices into colors: vowels take 2, digits 1 and the rest 0.
    keyColors = {{0, 0, 2, 0, 0, 0, 2, 2, 2, 0, 1, 1, 1, 0},
                 {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0},
                 {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0},
                 {0, 0, 0, 1, 0}};
    numericKeys = {
        {U'7', U'8', U'9', B}, {U'4', U'5', U'6', U'-'}, {U'1', U'2', U'3', U'_'}, {U'.', U'0', E}};
    numericKeySizes = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 2}};
    numericKeyColors = {{1, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}, {0, 1, 0}};
    // One row per vowel, in the order e, u, i, o, a that AddAccents searches. Changing one order
    // without the other would put accents over the wrong keys.
    specialChars = {{U'é', U'ê'}, {U'ú', U'ü'}, {U'í'}, {U'ó', U'õ', U'ô'}, {U'á', U'à', U'ã', U'â'}};
    // The tables must be filled by now. Each build overwrites position, so the last panel built
    // leaves its own value there.
    if (root) BuildKeyboard(root.get(), keySizes, keyColors, keys, false);
    if (numericRoot) BuildKeyboard(numericRoot.get(), numericKeySizes, numericKeyColors, numericKeys, true);
}

// Show relies on the inactive state to know that a panel still has to be placed and slid in.
void UIKeyboard::Start() {
    gameObject()->SetActive(false);
}

void UIKeyboard::BuildKeyboard(engine::SceneObject* parent, const Sizes& sizes,
                               const ColorIndices& colorIndices, const Table& table, bool) {
    if (!parent || !parent->rectTransform() || table.empty()) return;
    const float kx = keySize.x, ky = keySize.y;
    const auto rows = static_cast<float>(table.size());
    const auto c0 = static_cast<float>(table.front().size());
    // Half the distance between the first and last key centres, which centres the grid on the
    // panel: 14 columns and 4 rows of 80 by 80 give {520, -120}.
    const engine::Vector2 rowOffset{kx * 0.5f * (c0 - 1), -ky * 0.5f * (rows - 1)};
    parent->rectTransform()->sizeDelta = {kx * c0, ky * rows};
    for (std::size_t i = 0; i < table.size(); ++i) {
        float s = 0;
        for (std::size_t j = 0; j < table[i].size(); ++j) {
            const char32_t c = table[i][j];
            const float w = sizes[i][j];
            const engine::TemplateRef& tmpl = c == kEnter ? enterKeyButtonTemplate : keyButtonTemplate;
            engine::SceneObject* obj = engine::Instantiate(tmpl, parent);
            auto* key = obj ? obj->GetComponent<KeyboardKey>() : nullptr;
            // A key that could not be made still takes up its width, so the rest of the row keeps
            // its place.
            if (!key) {
                s += kx * w;
                continue;
            }
            if (c == kEnter) enterKeys.emplace_back(obj);
            allKeys.emplace_back(key);
            if (c == kShift) shiftKey = engine::Ref<KeyboardKey>(key);
            obj->name = KeyName(c);
            obj->transform().localScale = {1, 1, 1};
            if (auto* r = obj->rectTransform()) {
                r->sizeDelta = {kx * w, ky};
                // The position is that of the key's centre, so a wide key moves right by half its
                // extra width. At 80 per unit the space, 8 wide after a shift key of 2, lands at
                // 160 - 1 + 7 * 40 - 520 = -81. The top row of four lies at y = 120 and the bottom
                // one at -240 + 120 = -120.
                r->anchoredPosition = {s - 1 + (w - 1) * kx * 0.5f - rowOffset.x,
                                       -ky * static_cast<float>(i) - rowOffset.y};
            }
            std::shared_ptr<engine::Sprite> sprite = c == kBackspace ? backspaceIcon
                                                     : c == kEnter   ? enterIcon
                                                     : c == kShift   ? shiftIcon
                                                                     : nullptr;
            if (engine::Image* icon = key->icon.get()) {
                icon->sprite = sprite;
                icon->gameObject()->SetActive(sprite != nullptr);
            }
            key->SetCharacter(c);
            if (engine::Graphic* face = key->face())
                face->color = colors[static_cast<std::size_t>(std::clamp(colorIndices[i][j], 0, 2))];
            // Has to follow SetCharacter, because AddAccents looks the vowel up through
            // key->character().
            if (IsVowel(c)) AddAccents(key);
            s += kx * w;
        }
    }
    // Half the panel's height: four rows of 80 give y = 160.
    position = {0, Height(parent) * 0.5f};
}

// The key must hold one of the five plain vowels, which BuildKeyboard checks before calling; any
// other character would index past the end of specialChars.
void UIKeyboard::AddAccents(KeyboardKey* key) {
    engine::SceneObject* popup = key->specialCharsRoot.get();
    if (!popup || !specialKeyButtonTemplate) return;
    static const char32_t kVowels[] = {U'e', U'u', U'i', U'o', U'a'};
    const auto at = std::find(std::begin(kVowels), std::end(kVowels), key->character()) - std::begin(kVowels);
    const auto& accents = specialChars[static_cast<std::size_t>(at)];
    const float n = static_cast<float>(accents.size());
    for (std::size_t k = 0; k < accents.size(); ++k) {
        engine::SceneObject* obj = engine::Instantiate(specialKeyButtonTemplate, popup);
        auto* special = obj ? obj->GetComponent<SpecialKeyboardKey>() : nullptr;
        if (!special) continue;
        obj->name = "Accent_" + Utf8Chars::Of(accents[k]);
        special->parentKeyboardKey = engine::Ref<KeyboardKey>(key);
        special->SetCharacter(accents[k]);
        obj->transform().localScale = {1, 1, 1};
        // A row of accent keys the size of the key, centred over it.
        if (auto* r = obj->rectTransform()) {
            r->sizeDelta = {keySize.x, keySize.y};
            // Four accents at a width of 80 get the offsets -120, -40, 40 and 120, one key height
            // up.
            r->anchoredPosition = {(static_cast<float>(k) - (n - 1) * 0.5f) * keySize.x, keySize.y};
        }
    }
    popup->SetActive(false);
}

// Takes the keys directly under parent out of allKeys, enterKeys and shiftKey before destroying
// them, so that none of these still refers to a discarded key. Refs that are already dead are
// dropped on the way.
void UIKeyboard::DiscardKeys(engine::SceneObject* parent) {
    std::vector<engine::SceneObject*> doomed;
    std::erase_if(allKeys, [&](const engine::Ref<KeyboardKey>& k) {
        if (!k) return true;
        if (k->gameObject()->parent() != parent) return false;
        doomed.push_back(k->gameObject());
        return true;
    });
    std::erase_if(enterKeys, [&](const engine::Ref<engine::SceneObject>& o) {
        return !o || std::find(doomed.begin(), doomed.end(), o.get()) != doomed.end();
    });
    // The shift key sits only in the alphanumeric layout, so rebuilding the numeric pad leaves it
    // alone.
    if (shiftKey && shiftKey->gameObject()->parent() == parent) shiftKey.Reset();
    for (engine::SceneObject* obj : doomed) {
        obj->SetActive(false);
        engine::Destroy(obj);
    }
}

// Rebuilds just the panel this field uses. The old keys are discarded first, or the panel would
// hold two sets. The alphanumeric panel becomes 14 * 57 = 798 wide and the numeric pad 4 * 120 =
// 480, both 480 high.
void UIKeyboard::SetBiggerKeySizeAndUpdate(CustomInputField* field) {
    UIKeyboard* self = instance.get();
    if (!self || !field) return;
    self->keySize = field->isNumeric ? engine::Vector2{120, 120} : engine::Vector2{57, 120};
    if (field->isNumeric) {
        if (!self->numericRoot) return;
        self->DiscardKeys(self->numericRoot.get());
        self->BuildKeyboard(self->numericRoot.get(), self->numericKeySizes, self->numericKeyColors,
                            self->numericKeys, true);
    } else {
        if (!self->root) return;
        self->DiscardKeys(self->root.get());
        self->BuildKeyboard(self->root.get(), self->keySizes, self->keyColors, self->keys, false);
    }
}

KeyboardKey* UIKeyboard::shift() const {
    return shiftKey.get();
}

// The parent test tells the panels apart, since a digit such as U'7' has a key on both.
KeyboardKey* UIKeyboard::FindKey(char32_t c, bool numeric) const {
    engine::SceneObject* panel = numeric ? numericRoot.get() : root.get();
    for (const auto& k : allKeys)
        if (k && k->gameObject()->parent() == panel && k->character() == c) return k.get();
    return nullptr;
}

CustomInputField* UIKeyboard::currentInputField() {
    UIKeyboard* self = instance.get();
    return self ? self->inputField.get() : nullptr;
}

// The list holds the enter keys of both panels, so the hidden panel is updated too.
void UIKeyboard::EnableEnter() {
    if (UIKeyboard* self = instance.get())
        for (const auto& o : self->enterKeys)
            if (o)
                if (auto* s = o->GetComponent<engine::Selectable>()) s->interactable = true;
}

void UIKeyboard::DisableEnter() {
    if (UIKeyboard* self = instance.get())
        for (const auto& o : self->enterKeys)
            if (o)
                if (auto* s = o->GetComponent<engine::Selectable>()) s->interactable = false;
}

// Enables everything first, so that limits set for an earlier field do not linger, then greys keys
// by their label text. A key without a label compares as an empty string and stays enabled. The
// numeric pad keeps its digits and loses only the dot, the dash and the underscore.
void UIKeyboard::SetInteractableUnder(engine::SceneObject* panel, bool allowSpecial, bool numeric) {
    for (auto* s : panel->GetComponentsInChildren<engine::Selectable>(true))
        s->interactable = true;
    if (allowSpecial) return;
    for (const auto& k : allKeys) {
        if (!k || k->gameObject()->parent() != panel) continue;
        engine::Text* label = k->label();
        const std::string l = label ? label->text : std::string();
        bool greyed = l == "." || l == "-" || l == "_";
        // The ç takes two bytes in UTF-8 and is compared as a whole string; the digit test accepts
        // one-byte labels only.
        if (!numeric)
            greyed =
                greyed || l == "#" || l == "@" || l == "ç" || (l.size() == 1 && l[0] >= '0' && l[0] <= '9');
        if (greyed)
            if (auto* s = k->control()) s->interactable = false;
    }
}

void UIKeyboard::Show(CustomInputField* field) {
    UIKeyboard* self = instance.get();
    if (!self || !field) return;
    EnableEnter();
    if (self->inputField && self->inputField.get() != field) EndInput();
    engine::SceneObject* alpha = self->root.get();
    engine::SceneObject* numeric = self->numericRoot.get();
    engine::SceneObject* wanted = field->isNumeric ? numeric : alpha;
    if (!self->gameObject()->activeSelf() && wanted) {
        if (alpha) alpha->SetActive(!field->isNumeric);
        if (numeric) numeric->SetActive(field->isNumeric);
        if (alpha) Anchored(alpha).y -= Height(alpha);
        if (numeric) {
            const engine::Vector2 base = alpha ? Anchored(alpha) : Anchored(numeric);
            Anchored(numeric) = {base.x, base.y - Height(numeric)};
        }
        self->gameObject()->SetActive(true);
        if (field->isNumeric) {
            self->SlideIn(numeric);
            self->SetInteractableUnder(numeric, !field->allowNumbersOnly, true);
        } else {
            self->position = {0, Height(alpha) * 0.5f};
            self->SlideIn(alpha);
            self->SetInteractableUnder(alpha, field->allowSpecialCharactersAndNumbers, false);
        }
    }
    self->inputField = engine::Ref<CustomInputField>(field);
}

engine::SceneObject* UIKeyboard::ShownPanel() const {
    if (root && root->activeSelf()) return root.get();
    if (numericRoot && numericRoot->activeSelf()) return numericRoot.get();
    return nullptr;
}

// Each slide and fade puts its first value at once and its last exactly at its end; the panel
// or the dimmer going first ends it.

void UIKeyboard::SlideIn(engine::SceneObject* panel) {
    if (!panel) return;
    const engine::Vector2 start{Anchored(panel).x, Anchored(panel).y - Height(panel)};
    Anchored(panel) = start;
    slide_.Kill();
    slide_ =
        engine::Tween::Value(0, 1, kSlideSeconds,
                             engine::WhileAlive(this,
                                                [start, panel](UIKeyboard& k, float u) {
                                                    Anchored(panel) = Lerp(start, k.position, ShowCurve(u));
                                                }),
                             panel)
            .SetEase(engine::Ease::Linear)
            .OnComplete(engine::WhileAlive(this, [panel](UIKeyboard& k) { Anchored(panel) = k.position; }));
}

void UIKeyboard::Hide() {
    UIKeyboard* self = instance.get();
    if (!self || !self->gameObject()->activeSelf()) return;
    engine::SceneObject* panel = self->ShownPanel();
    if (!panel) {
        self->gameObject()->SetActive(false);
        return;
    }
    self->SlideOut(panel);
}

void UIKeyboard::SlideOut(engine::SceneObject* panel) {
    const engine::Vector2 end{Anchored(panel).x, Anchored(panel).y - Height(panel)};
    Anchored(panel) = Lerp(end, position, ShowCurve(1));
    slide_.Kill();
    slide_ = engine::Tween::Value(0, 1, kSlideSeconds,
                                  engine::WhileAlive(this,
                                                     [end, panel](UIKeyboard& k, float u) {
                                                         Anchored(panel) =
                                                             Lerp(end, k.position, ShowCurve(1 - u));
                                                     }),
                                  panel)
                 .SetEase(engine::Ease::Linear)
                 .OnComplete(engine::WhileAlive(this, [end, panel](UIKeyboard& k) {
                     Anchored(panel) = end;
                     k.gameObject()->SetActive(false);
                 }));
}

void UIKeyboard::EndInput() {
    UIKeyboard* self = instance.get();
    if (!self) return;
    if (CustomInputField* field = self->inputField.get()) {
        if (engine::Image* c = field->cursor.get()) c->gameObject()->SetActive(false);
        // The validator runs while inputField still points at this field; it is cleared only
        // afterwards.
        if (auto* validator = field->GetComponent<InputValidatorBase>())
            validator->ValidateInput(field->text());
    }
    // Validation may run code that destroys the keyboard, so the singleton is tested again before
    // self is used.
    if (!instance) return;
    self->inputField.Reset();
    Hide();
}

// Keeps the stored state, the shift key's colour and the case of the keys in step. SingleChar and
// Hold both mean upper case, and the colour tells them apart.
void UIKeyboard::SetShiftState(EShiftState state) {
    shiftState = state;
    engine::Color c = state == EShiftState::SingleChar ? engine::Color{0.75f, 0.75f, 0.75f, 1}
                      : state == EShiftState::Hold     ? engine::Color{0.75f, 0.75f, 1, 1}
                                                       : engine::Color{1, 1, 1, 1};
    if (KeyboardKey* key = shiftKey.get())
        if (engine::Graphic* face = key->face()) face->color = c;
    if (state == EShiftState::Off)
        ToLower();
    else
        ToUpper();
}

// Ordinary characters are appended as passed in, so the caller supplies the case. Without a
// keyboard or a field the text steps are skipped, but the listeners are still called.
void UIKeyboard::InputChar(char32_t c) {
    UIKeyboard* self = instance.get();
    CustomInputField* field = self ? self->inputField.get() : nullptr;
    // Taken up front, because enter may move to another field or release this one, and the panel
    // is still told about the character at the end.
    engine::Ref<InputPanel> panel = field ? field->inputPanel : engine::Ref<InputPanel>();
    if (c == kBackspace) {
        if (field) {
            // Works on whole characters, not bytes: "né" is three bytes long and becomes "n".
            auto chars = Utf8Chars::Decode(field->text());
            if (!chars.empty()) chars.pop_back();
            field->SetText(Utf8Chars::Encode(chars));
        }
    } else if (c == kEnter) {
        if (field && panel) {
            auto fields = panel->Fields();
            auto at = std::find(fields.begin(), fields.end(), field);
            // With fields A and B, enter in A hides its cursor and moves on to B without
            // validating. Enter in B, or in a field the panel does not list, goes on to
            // validation.
            if (at != fields.end() && at + 1 != fields.end()) {
                if (engine::Image* cursor = field->cursor.get()) cursor->gameObject()->SetActive(false);
                self->inputField = engine::Ref<CustomInputField>(*(at + 1));
            } else {
                if (field->text().empty()) field->SetText(field->DefaultValue);
                // The Ref shows whether the field outlived the panel's validation; if not,
                // EndInput is skipped.
                engine::Ref<CustomInputField> kept(field);
                panel->ValidateInput(field);
                if (kept) EndInput();
            }
        } else if (field) {
            EndInput();
        }
    } else if (c == kShift) {
        if (self) {
            // Presses step from Off to SingleChar to Hold and back to Off.
            self->SetShiftState(shiftState == EShiftState::Off          ? EShiftState::SingleChar
                                : shiftState == EShiftState::SingleChar ? EShiftState::Hold
                                                                        : EShiftState::Off);
        }
    } else {
        if (field) {
            std::string t = field->text();
            Utf8Chars::Append(t, c);
            field->SetText(t);
        }
        // A single shift wears off once its character has been added, while Hold stays.
        if (self && shiftState == EShiftState::SingleChar) self->SetShiftState(EShiftState::Off);
    }
    // Loops over a copy, because a listener may add or remove listeners, which would invalidate
    // the loop. One removed during this round is still called in it. Backspace, enter and shift
    // are reported too.
    auto listeners = charInputDelegate;
    for (auto& [id, listener] : listeners)
        if (listener) listener(c);
    if (InputPanel* p = panel.get()) p->OnCharInput(c);
}

void UIKeyboard::ToUpper() {
    for (const auto& k : allKeys)
        if (k) k->ToUpper();
}

void UIKeyboard::ToLower() {
    for (const auto& k : allKeys)
        if (k) k->ToLower();
}

void UIKeyboard::ShowDimmer() {
    dimmerFade_.Kill();
    if (gameObject()->activeInHierarchy()) FadeDimmer(0, 0.5f, 0.25f);
}

void UIKeyboard::HideDimmer() {
    dimmerFade_.Kill();
    if (gameObject()->activeInHierarchy()) FadeDimmer(0.5f, 0, 0.25f);
}

void UIKeyboard::FadeDimmer(float from, float to, float duration) {
    engine::Image* image = dimmer.get();
    if (!image) return;
    image->gameObject()->SetActive(true);
    image->color = {0, 0, 0, from};
    dimmerFade_ = engine::Tween::Value(
                      from, to, duration,
                      [image](float a) {
                          image->color = {0, 0, 0, a};
                      },
                      image)
                      .SetEase(engine::Ease::Linear)
                      .OnComplete([image, to] {
                          image->color = {0, 0, 0, to};
                          if (to == 0) image->gameObject()->SetActive(false);
                      });
}

void UIKeyboard::Update() {
    if (CustomInputField* field = inputField.get())
        if (engine::Image* cursor = field->cursor.get()) {
            const double phase = std::fmod(engine::Time::time(), 1.0);
            cursor->gameObject()->SetActive(phase < 0.5);
            // The cursor blinks on its own: the next change is at the next half second.
            if (auto* w = engine::World::Current()) w->WakeIn((phase < 0.5 ? 0.5 : 1.0) - phase);
        }
    if (engine::Input::anyKeyDown() && !engine::Input::inputString().empty()) {
        auto chars = Utf8Chars::Decode(engine::Input::inputString());
        if (!chars.empty()) InputChar(chars.front());
    }
}

void UIKeyboard::OnDisable() {
    slide_.Kill();
    dimmerFade_.Kill();
}

} // namespace Tovra::Framework
