#pragma once

#include "audio/OptimizedGameObject.h"

#include <string>

namespace engine {
class Text;
}
class LessonTopic;

namespace Tovra::Framework {

// A label that stores its text under a key of a lesson topic (or restores it from the user's data
// outside lessons) and shows a placeholder while it is empty.
class TextWithPlaceHolder : public OptimizedGameObject {
public:
    int specificLessonId = 0;
    int specificLessonTopicId = 0;
    std::string key;
    bool restoreKey = false;
    bool formatAsMoney = false;
    engine::Ref<engine::Text> placeHolder;
    EnhancedAudioClip textSubmitSFX;

    const std::string& text() const { return _text; }
    // Shows the text (as money when asked), stores it under the key and plays the submit sound.
    void SetText(const std::string& value);

    void Awake() override;
    void OnEnable() override;
    static void Register(engine::TypeBuilder<TextWithPlaceHolder>& t);

private:
    // The specific topic when both ids are set, else the current screen's; null without either.
    LessonTopic* Topic() const;
    void ShowPlaceholder();

    engine::Ref<engine::Text> cachedText;
    std::string _text;
};

} // namespace Tovra::Framework
