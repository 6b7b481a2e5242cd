/*
 * Moves text between the user's data and the text element or input field of an object. The two
 * reading components look up their value when enabled or on a message and hand the finished text
 * to ShowTextOn; SetUserDataFromText goes the other way, into the user dictionary.
 * GetUserDataForText reads through UserDataSource and so can see lesson topics, while
 * GetMunicipalityForText reads the dictionary alone.
 */
#include "bindings/UserDataTextBindings.h"

#include "bindings/UserDataSource.h"
#include "core/TovraApp.h"
#include "textentry/CustomInputField.h"
#include "userdata/UserDataHooks.h"
#include "userdata/UserDataManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

#include <stdexcept>

using Tovra::Framework::CustomInputField;
using Tovra::Framework::Managers::TovraApp;

TOVRA_REGISTER_TYPE(GetUserDataForText, "GetUserDataForText");
TOVRA_REGISTER_TYPE(SetUserDataFromText, "SetUserDataFromText");
TOVRA_REGISTER_TYPE(GetMunicipalityForText, "GetMunicipalityForText");

namespace {

// Counts characters of UTF-8 text by skipping continuation bytes, whose top two bits are 10. "é"
// is the bytes C3 A9: C3 counts, A9 does not, so the result is 1 where size() gives 2.
std::size_t CodePoints(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

} // namespace

void ShowTextOn(engine::SceneObject* object, const std::string& text) {
    // A null object is accepted and nothing is shown. An object with both elements gets the text
    // in both.
    if (!object) return;
    if (auto* label = object->GetComponent<engine::Text>()) label->text = text;
    if (auto* field = object->GetComponent<CustomInputField>()) field->SetText(text);
}

// ---- GetUserDataForText ----

void GetUserDataForText::Register(engine::TypeBuilder<GetUserDataForText>& t) {
    t.Setting("specificLessonId", &GetUserDataForText::specificLessonId);
    t.Setting("specificTopicId", &GetUserDataForText::specificTopicId);
    t.Setting("key", &GetUserDataForText::key);
    t.Setting("formatAsMoney", &GetUserDataForText::formatAsMoney);
    t.Setting("isPassword", &GetUserDataForText::isPassword);
    t.Message("UpdateFromUserData", &GetUserDataForText::UpdateFromUserData);
}

void GetUserDataForText::OnEnable() {
    UpdateFromUserData();
}

std::string GetUserDataForText::Format(const std::string& value, bool formatAsMoney, bool isPassword) {
    std::string shown = value;
    // An empty value stays empty, so a missing answer is not turned into a money text. Without
    // settings the stored text is shown unformatted.
    if (!value.empty() && formatAsMoney) {
        if (const TovraSettings* settings = TovraApp::LoadedSettings())
            shown = settings->FormatAsMoney(value);
        else
            engine::Log::Warning("GetUserDataForText: no settings to format money with.");
    }
    // Masked by the stored text, so the mask does not tell how long the money text is.
    if (isPassword) shown.assign(CodePoints(value), '*');
    return shown;
}

void GetUserDataForText::UpdateFromUserData() {
    // skipScreenTopic keeps its default of false, so without both ids the current lesson screen's
    // topic is read before the dictionary.
    UserDataSource source{specificLessonId, specificTopicId};
    ShowTextOn(gameObject(), Format(source.GetString(key), formatAsMoney, isPassword));
}

// ---- SetUserDataFromText ----

void SetUserDataFromText::Register(engine::TypeBuilder<SetUserDataFromText>& t) {
    t.Setting("key", &SetUserDataFromText::key);
    t.Message("UpdateUserData", &SetUserDataFromText::UpdateUserData);
}

void SetUserDataFromText::OnEnable() {
    // Enabling the object already stores the text it holds at that moment, before any message
    // arrives.
    UpdateUserData();
}

void SetUserDataFromText::UpdateUserData() {
    if (auto* label = GetComponent<engine::Text>()) UserDataManager::SetValueForKey(key, label->text);
    // Written second under the same key, so the field's text replaces the label's when the object
    // has both.
    if (auto* field = GetComponent<CustomInputField>()) UserDataManager::SetValueForKey(key, field->text());
}

// ---- GetMunicipalityForText ----

void GetMunicipalityForText::Register(engine::TypeBuilder<GetMunicipalityForText>& t) {
    t.Setting("key", &GetMunicipalityForText::key);
    t.Message("UpdateFromUserData", &GetMunicipalityForText::UpdateFromUserData);
}

void GetMunicipalityForText::OnEnable() {
    UpdateFromUserData();
}

void GetMunicipalityForText::UpdateFromUserData() {
    // Without this check a missing key would read as the default 0 and show the first
    // municipality. Returning early leaves the present text alone.
    if (!UserDataManager::ContainsKey(key)) return;
    int index = 0;
    try {
        index = UserDataManager::GetIntForKey(key, 0);
    } catch (const std::invalid_argument&) {
        // Stored text that is not a number ends here with a warning, so the exception does not
        // leave OnEnable or the message.
        engine::Log::Warning("GetMunicipalityForText: the value of '" + key + "' is not a whole number.");
        return;
    }
    const std::vector<std::string> municipalities = UserDataHooks::Municipalities();
    // A list of three names accepts 0 to 2, and an empty list accepts no index. The size is cast
    // to int so that a negative index is compared as a signed number.
    if (index < 0 || index >= static_cast<int>(municipalities.size())) return;
    ShowTextOn(gameObject(), municipalities[static_cast<std::size_t>(index)]);
}
