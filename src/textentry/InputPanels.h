#pragma once

#include "screens/PanelBase.h"

#include <string>

namespace engine {
class Text;
}

class AudioCueSequence;

namespace Tovra::Framework {

class CustomInputField;
class TextWithPlaceHolder;

// A pop-up panel of input fields: enter on its last field validates the input (the keyboard calls
// ValidateInput), and every character typed into one of its fields reaches OnCharInput.
class InputPanel : public Quarn::Framework::UI::PanelBase {
public:
    engine::Ref<engine::Text> title;

    // Remembers the label the panel edits and puts its text into the first field.
    void SetText(TextWithPlaceHolder* t);
    void SetTitle(const std::string& t);
    // The panel's fields, in order (those of the panel's list that are input fields).
    std::vector<CustomInputField*> Fields() const;

    virtual void ValidateInput(CustomInputField* inputField);
    virtual void OnCharInput(char32_t) {}

    static void Register(engine::TypeBuilder<InputPanel>& t);

protected:
    void Start() override;

private:
    engine::Ref<TextWithPlaceHolder> textWithPlacewolder;
};

// Checks the length of an identity number (16 characters as the mask shows it) and opens the alert
// on any other length.
class IdentityNumberInputPanel : public InputPanel {
public:
    engine::Ref<Quarn::Framework::UI::PanelBase> alertPanel;
    void ValidateInput(CustomInputField* inputField) override;
    static void Register(engine::TypeBuilder<IdentityNumberInputPanel>& t);
};

// A month and day typed as four digits (0312): shown as 03/12, the panel locks and the narration
// goes on; anything else empties the field.
class DateNumberInputPanel : public InputPanel {
public:
    engine::Ref<AudioCueSequence> sequence;
    engine::Ref<Quarn::Framework::UI::PanelBase> alertPanel;
    void ValidateInput(CustomInputField* inputField) override;
    static void Register(engine::TypeBuilder<DateNumberInputPanel>& t);
};

// Shows what was typed in a big label.
class PracticeInputPanel : public InputPanel {
public:
    engine::Ref<engine::Text> bigLabel;
    void ValidateInput(CustomInputField* inputField) override;
    static void Register(engine::TypeBuilder<PracticeInputPanel>& t);
};

// The sign-in form: accepted input fades the camera out and opens the main menu.
class LoginPanel : public InputPanel {
public:
    void ValidateInput(CustomInputField* inputField) override;
    void LoadMainMenu();
    static void Register(engine::TypeBuilder<LoginPanel>& t);
};

} // namespace Tovra::Framework
