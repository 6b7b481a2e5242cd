#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

// A one-line text box: a click gives it the keyboard; typed text goes into its text element
// (Backspace removes the last letter, Return ends the editing). The app's own fields and on-screen
// keyboard build on the same input state.
class InputField : public Selectable, public IPointerClickHandler {
public:
    Ref<Text> textComponent;
    int characterLimit = 0; // letters (code points); 0: no limit

    const std::string& text() const { return text_; }
    void SetText(std::string value);
    bool isFocused() const;
    void ActivateInputField();
    void DeactivateInputField();

    std::vector<std::function<void(const std::string&)>> onValueChanged;
    std::vector<std::function<void(const std::string&)>> onEndEdit;

    void OnPointerClick(PointerEventData& e) override;
    void Update() override;
    void OnDisable() override;

    static void Register(TypeBuilder<InputField>& t);

private:
    void Show();
    std::string text_;
};

} // namespace engine
