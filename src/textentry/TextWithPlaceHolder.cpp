/*
 * Keeps a label, its stored value and its placeholder in step. SetText keeps the raw value in
 * _text and in the lesson topic, while the label may show it formatted. With restoreKey set,
 * OnEnable reads the value back from the topic inside a lesson and from the user's data elsewhere.
 * Awake has to cache the label first.
 */
#include "textentry/TextWithPlaceHolder.h"

#include "core/TovraApp.h"
#include "screens/Screen.h"
#include "userdata/LessonTopic.h"
#include "userdata/UserDataManager.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

namespace Tovra::Framework {

TOVRA_REGISTER_TYPE(TextWithPlaceHolder, "Tovra.Framework.TextWithPlaceHolder");

void TextWithPlaceHolder::Register(engine::TypeBuilder<TextWithPlaceHolder>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("specificLessonId", &TextWithPlaceHolder::specificLessonId);
    t.Setting("specificLessonTopicId", &TextWithPlaceHolder::specificLessonTopicId);
    t.Setting("key", &TextWithPlaceHolder::key);
    t.Setting("restoreKey", &TextWithPlaceHolder::restoreKey);
    t.Setting("formatAsMoney", &TextWithPlaceHolder::formatAsMoney);
    t.Setting("placeHolder", &TextWithPlaceHolder::placeHolder);
    t.Setting("textSubmitSFX", &TextWithPlaceHolder::textSubmitSFX);
}

void TextWithPlaceHolder::Awake() {
    cachedText = engine::Ref<engine::Text>(GetComponent<engine::Text>());
}

LessonTopic* TextWithPlaceHolder::Topic() const {
    if (specificLessonId != 0 && specificLessonTopicId != 0)
        return UserDataManager::GetLessonTopic(specificLessonId, specificLessonTopicId).get();
    Screen* screen = Screen::current();
    return screen ? &screen->lessonTopic() : nullptr;
}

void TextWithPlaceHolder::ShowPlaceholder() {
    if (engine::Text* hint = placeHolder.get()) {
        engine::Text* label = cachedText.get();
        // Without a label the hint is shown, as if the text were empty.
        hint->gameObject()->SetActive(!label || label->text.empty());
    }
}

void TextWithPlaceHolder::OnEnable() {
    if (!restoreKey) {
        _text.clear();
        return;
    }
    std::string value;
    Screen* screen = Screen::current();
    if (screen && screen->lessonId != 0) {
        // Inside a lesson with no topic to read, value stays empty and the user's data is not
        // consulted.
        if (LessonTopic* topic = Topic()) value = topic->GetStringForkey(key, "");
    } else {
        value = UserDataManager::GetStringForkey(key, "");
    }
    _text = value;
    if (engine::Text* label = cachedText.get()) label->text = value;
    ShowPlaceholder();
}

void TextWithPlaceHolder::SetText(const std::string& value) {
    _text = value;
    if (engine::Text* label = cachedText.get()) {
        const TovraSettings* settings = Managers::TovraApp::LoadedSettings();
        // Only the label gets the money format, and only for a non-empty value with settings
        // loaded.
        label->text = formatAsMoney && !value.empty() && settings ? settings->FormatAsMoney(value) : value;
    }
    // Has to follow the label's update, because it tests the label's text.
    ShowPlaceholder();
    if (!key.empty())
        if (LessonTopic* topic = Topic()) topic->SetValueForKey(key, _text);
    if (gameObject()->activeInHierarchy()) StartRoutine(textSubmitSFX.CueIn(cachedAudio()), "CueIn");
}

} // namespace Tovra::Framework
