/*
 * Decides what happens to the typed text when a panel's input is confirmed. At Start the base
 * panel gives each of its fields a reference back to itself; SetText then loads a label's text
 * into the first field, and ValidateInput copies the result back and hides the panel. The derived
 * panels replace only that last step, and none of them writes to the remembered label.
 */
#include "textentry/InputPanels.h"

#include "textentry/CustomInputField.h"
#include "textentry/TextWithPlaceHolder.h"
#include "textentry/Utf8Chars.h"

#include "audio/AudioCueSequence.h"
#include "cues/BaseCamera.h"

#include "engine/core/Messages.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cctype>

namespace Tovra::Framework {

TOVRA_REGISTER_TYPE(InputPanel, "Tovra.Framework.InputPanel");
TOVRA_REGISTER_TYPE(IdentityNumberInputPanel, "Tovra.Framework.IdentityNumberInputPanel");
TOVRA_REGISTER_TYPE(DateNumberInputPanel, "Tovra.Framework.DateNumberInputPanel");
TOVRA_REGISTER_TYPE(PracticeInputPanel, "Tovra.Framework.PracticeInputPanel");
TOVRA_REGISTER_TYPE(LoginPanel, "Tovra.Framework.LoginPanel");

void InputPanel::Register(engine::TypeBuilder<InputPanel>& t) {
    t.Base<Quarn::Framework::UI::PanelBase>();
    t.Setting("title", &InputPanel::title);
}

void InputPanel::Start() {
    PanelBase::Start();
    for (CustomInputField* f : Fields())
        f->inputPanel = engine::Ref<InputPanel>(this);
}

// The list can hold other components as well; the cast gives null for those and for empty entries,
// which are left out.
std::vector<CustomInputField*> InputPanel::Fields() const {
    std::vector<CustomInputField*> out;
    for (const auto& c : inputFields)
        if (auto* f = dynamic_cast<CustomInputField*>(c.get())) out.push_back(f);
    return out;
}

// Passing null forgets the label, so a later ValidateInput writes nowhere, and the fields keep
// their text.
void InputPanel::SetText(TextWithPlaceHolder* t) {
    textWithPlacewolder = engine::Ref<TextWithPlaceHolder>(t);
    auto fields = Fields();
    if (t && !fields.empty()) fields.front()->SetText(t->text());
}

void InputPanel::SetTitle(const std::string& t) {
    if (engine::Text* label = title.get()) label->text = t;
}

void InputPanel::ValidateInput(CustomInputField* inputField) {
    if (TextWithPlaceHolder* t = textWithPlacewolder.get(); t && inputField) t->SetText(inputField->text());
    Hide();
}

// ---- identity number ----

void IdentityNumberInputPanel::Register(engine::TypeBuilder<IdentityNumberInputPanel>& t) {
    t.Base<InputPanel>();
    t.Setting("alertPanel", &IdentityNumberInputPanel::alertPanel);
}

// The panel closes whatever the length; only the alert depends on it.
void IdentityNumberInputPanel::ValidateInput(CustomInputField* inputField) {
    Hide();
    if (!inputField || Utf8Chars::Count(inputField->text()) == 16) return;
    if (auto* alert = alertPanel.get()) {
        // Activated before the message goes out, so CueIn reaches an active object. Optional lets
        // an alert without such a handler pass.
        alert->gameObject()->SetActive(true);
        engine::SendMessage(alert->gameObject(), "CueIn", engine::Receiver::Optional);
    }
}

// ---- date ----

void DateNumberInputPanel::Register(engine::TypeBuilder<DateNumberInputPanel>& t) {
    t.Base<InputPanel>();
    t.Setting("sequence", &DateNumberInputPanel::sequence);
    t.Setting("alertPanel", &DateNumberInputPanel::alertPanel);
}

// A rejected text empties the field and leaves the panel open for another try. stoi runs only on
// exactly four digits, so it cannot throw; "0312" is compared as 312.
void DateNumberInputPanel::ValidateInput(CustomInputField* inputField) {
    if (!inputField) return;
    const std::string text = inputField->text();
    bool digits = text.size() == 4;
    for (char c : text)
        digits = digits && std::isdigit(static_cast<unsigned char>(c));
    const int value = digits ? std::stoi(text) : 0;
    if (!digits || value < 101 || value > 1229) {
        inputField->SetText("");
        return;
    }
    // The slash makes five characters, so the field's maxChars must be 0 or at least 4: with 3,
    // SetText would cut "03/12" to "03/1".
    inputField->SetText(text.substr(0, 2) + "/" + text.substr(2, 2));
    // Both components are looked up on the panel's own object, and a missing one is skipped.
    if (auto* control = GetComponent<engine::Selectable>()) control->interactable = false;
    if (auto* image = GetComponent<engine::Image>()) image->raycastTarget = false;
    if (AudioCueSequence* s = sequence.get()) s->Advance();
}

// ---- practice ----

void PracticeInputPanel::Register(engine::TypeBuilder<PracticeInputPanel>& t) {
    t.Base<InputPanel>();
    t.Setting("bigLabel", &PracticeInputPanel::bigLabel);
}

void PracticeInputPanel::ValidateInput(CustomInputField* inputField) {
    Hide();
    if (engine::Text* label = bigLabel.get(); label && inputField) label->text = inputField->text();
}

// ---- sign-in ----

void LoginPanel::Register(engine::TypeBuilder<LoginPanel>& t) {
    t.Base<InputPanel>();
    // Invoke in ValidateInput finds the method by this name, so the two strings must match.
    t.Message("LoadMainMenu", &LoginPanel::LoadMainMenu);
}

// The delay equals the fade's length, so the scene changes when the fade is due to end. With no
// current camera the wait stays the same.
void LoginPanel::ValidateInput(CustomInputField*) {
    if (BaseCamera* camera = BaseCamera::current.get()) camera->FadeOut(0.25f);
    Invoke("LoadMainMenu", 0.25);
}

void LoginPanel::LoadMainMenu() {
    engine::SceneManager::LoadScene("MainMenu");
}

} // namespace Tovra::Framework
