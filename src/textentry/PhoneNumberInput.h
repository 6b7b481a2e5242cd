#pragma once

#include "audio/OptimizedGameObject.h"

#include <string>

namespace engine {
class Text;
}

// A phone number typed on a digit pad of its own buttons, within the digit limits of the app
// settings.
class PhoneNumberInput : public OptimizedGameObject {
public:
    engine::Ref<engine::Text> phoneNumberText;
    EnhancedAudioClip validationOKSFX;
    EnhancedAudioClip maxCharsReachedSFX;
    bool isPassword = false;
    engine::Ref<engine::SceneObject> cellPhoneInputPanel;
    engine::Ref<engine::SceneObject> alertPanel;

    void AddNumber(int number);
    void Delete();
    void Clear();
    void Validate();

    const std::string& text() const { return _text; }
    void SetText(const std::string& value);
    int charCount() const { return _charCount; }

    static void Register(engine::TypeBuilder<PhoneNumberInput>& t);

private:
    void Play(const EnhancedAudioClip& clip);

    int _charCount = 0;
    std::string _text;
};
