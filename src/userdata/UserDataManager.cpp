/*
 * Gives class-wide access to one TempUserData, whose dictionary holds text under string keys and
 * whose lessons are looked up by id. The accessors go through tempUserDataShared, which creates
 * the default user when nothing is held. Numbers are parsed from their text at each read, and
 * pictures are stored as Base64 text. Changes stay in memory until SaveUserData converts the held
 * data to a UserData and passes it to UserDataHooks.
 */
#include "userdata/UserDataManager.h"

#include "userdata/NumberText.h"
#include "userdata/TovraSaveCache.h"
#include "userdata/UserDataHooks.h"

#include "engine/core/Base64.h"
#include "engine/core/Config.h"
#include "engine/device/Input.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"

#include "userdata/PersonalData.h"

#include <fmt/format.h>
#include <stdexcept>

TOVRA_REGISTER_TYPE(UserDataManager, "UserDataManager");

namespace {
// Every password key ("Usuario.Contrasena", the first typing of a new password, ...) has this in
// its name; their values never reach the log.
const char* const kPasswordKeyPart = "Contrasena";
constexpr int kPictureQuality = 75;
} // namespace

void UserDataManager::Register(engine::TypeBuilder<UserDataManager>& t) {
    t.Base<engine::Component>();
}

std::shared_ptr<TempUserData>& UserDataManager::Held() {
    static std::shared_ptr<TempUserData> held;
    return held;
}

// The caller shares ownership, so its data stays alive after SetTempUserData swaps in another, but
// it is then no longer the current data.
std::shared_ptr<TempUserData> UserDataManager::tempUserDataShared() {
    auto& held = Held();
    if (!held) held = std::make_shared<TempUserData>(TempUserData::GetDefault());
    return held;
}

// The reference can dangle once SetTempUserData replaces the data, so fetch it again after a call
// that may do so.
TempUserData& UserDataManager::tempUserData() {
    return *tempUserDataShared();
}

void UserDataManager::SetTempUserData(TempUserData data) {
    Held() = std::make_shared<TempUserData>(std::move(data));
}

void UserDataManager::SetTempUserData(std::shared_ptr<TempUserData> data) {
    // A null pointer is accepted: the next access then creates the default user.
    Held() = std::move(data);
}

bool UserDataManager::ContainsKey(const std::string& key) {
    return !key.empty() && tempUserData().userDict.ContainsKey(key);
}

std::string UserDataManager::GetStringForkey(const std::string& key, const std::string& defaultValue) {
    return tempUserData().GetDictData(key, defaultValue);
}

int UserDataManager::GetIntForKey(const std::string& key, int defaultValue) {
    auto* v = tempUserData().userDict.Find(key);
    // The default covers a missing key only; a stored text, even an empty one, goes to the parser.
    return v ? NumberText::ParseIntOrThrow(*v) : defaultValue;
}

float UserDataManager::GetFloatForKey(const std::string& key, float defaultValue) {
    auto* v = tempUserData().userDict.Find(key);
    return v ? NumberText::ParseFloatOrThrow(*v) : defaultValue;
}

void UserDataManager::SetValueForKey(const std::string& key, const std::string& value) {
    tempUserData().userDict.Set(key, value);
    if (key.find(kPasswordKeyPart) == std::string::npos)
        engine::Log::Info(
            fmt::format("Value {0} for key {1} on user dictionary", PersonalData::ForLog(key, value), key));
}

void UserDataManager::RemoveKey(const std::string& key) {
    tempUserData().userDict.Remove(key);
}

void UserDataManager::SetTexture2DForKey(const std::string& key, const engine::Texture& texture) {
    auto jpeg = engine::ImageCodec::EncodeJPG(texture, kPictureQuality);
    // Written straight to the dictionary rather than through SetValueForKey, which would pass the
    // picture's text to the log line.
    tempUserData().userDict.Set(key, engine::Base64::Encode(jpeg));
}

std::shared_ptr<engine::Texture> UserDataManager::GetTexture2DForKey(const std::string& key) {
    const std::string& text = tempUserData().userDict.At(key);
    auto bytes = engine::Base64::Decode(text);
    if (!bytes) throw std::invalid_argument("The value of '" + key + "' is not Base64 text.");
    // Made 2 x 2 and resized by loading, as a fresh picture always is.
    auto texture = std::make_shared<engine::Texture>(2, 2);
    if (!engine::ImageCodec::LoadImage(*texture, *bytes))
        throw std::invalid_argument("The value of '" + key + "' is not a picture.");
    return texture;
}

Lesson& UserDataManager::GetLesson(int lessonID) {
    return tempUserData().lessonsDict.At(lessonID);
}

std::shared_ptr<LessonTopic> UserDataManager::GetLessonTopic(int lessonID, int lessonTopicID) {
    auto& lessons = tempUserData().lessonsDict;
    Lesson* lesson = lessons.Find(lessonID);
    // Set returns the stored lesson, so the topic added below lands in the held data and not in a
    // copy. Asking for topic 9 of lesson 4 with no lessons held adds both.
    if (!lesson) lesson = &lessons.Set(lessonID, Lesson(lessonID));
    if (auto topic = lesson->GetLessonTopicWithID(lessonTopicID)) return topic;
    auto topic = std::make_shared<LessonTopic>(lessonTopicID);
    // The lesson and the caller share this object, so what the caller changes shows in the held
    // lesson.
    lesson->topic_played.push_back(topic);
    return topic;
}

void UserDataManager::SaveUserData() {
    UserDataHooks::SaveUserData(tempUserData().ToUserData());
}

void UserDataManager::HandleDeveloperKeys(bool downArrow, bool upArrow) {
    // The keys are tested before the setting, so frames without a key press skip the configuration
    // lookup.
    if (!(downArrow || upArrow) || !engine::Config::GetBool(UserDataSettings::developerKeys)) return;
    if (downArrow) {
        tempUserData().userDict.Clear();
        engine::Log::Info("progress removed");
    }
    if (upArrow) {
        tempUserData().userDict.Clear();
        // Without a cache instance the user files stay, though the dictionary has already been
        // cleared.
        if (auto* cache = Tovra::Framework::Managers::TovraSaveCache::Instance()) cache->ClearLocalDatabase();
    }
}

void UserDataManager::Update() {
    HandleDeveloperKeys(engine::Input::GetKeyDown("Down"), engine::Input::GetKeyDown("Up"));
}
