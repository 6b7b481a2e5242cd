#pragma once

#include "core/MonoSingleton.h"
#include "engine/core/Config.h"
#include "userdata/TempUserData.h"

#include <memory>
#include <string>

namespace engine {
class Texture;
}

// The hardware-key developer toggles (HandleDeveloperKeys).
namespace UserDataSettings {
inline constexpr engine::ConfigSetting developerKeys{
    "developerKeys", "TOVRA_DEVELOPER_KEYS", "false",
    "true: the down arrow clears the signed-in user's data; the up arrow also deletes every user file"};
inline constexpr const engine::ConfigSetting* all[] = {&developerKeys};
} // namespace UserDataSettings

// The class-wide entry point to the signed-in user's data. The held data outlives scene loads and
// the component itself.
class UserDataManager : public Quarn::Framework::Utils::MonoSingleton<UserDataManager> {
public:
    // The held data; the default user is held on first use.
    static TempUserData& tempUserData();
    static std::shared_ptr<TempUserData> tempUserDataShared();
    // Swaps the held data in one step (sign-in, synchronisation).
    static void SetTempUserData(TempUserData data);
    static void SetTempUserData(std::shared_ptr<TempUserData> data);

    static bool ContainsKey(const std::string& key);
    static std::string GetStringForkey(const std::string& key, const std::string& defaultValue);
    // A stored value that is not a whole number throws std::invalid_argument.
    static int GetIntForKey(const std::string& key, int defaultValue);
    // A stored value that is not a number throws std::invalid_argument.
    static float GetFloatForKey(const std::string& key, float defaultValue);
    static void SetValueForKey(const std::string& key, const std::string& value);
    static void RemoveKey(const std::string& key);

    // The picture as JPEG at quality 75 in standard Base64.
    static void SetTexture2DForKey(const std::string& key, const engine::Texture& texture);
    // A new texture decoded from the key's value. Throws std::out_of_range for a missing key and
    // std::invalid_argument for a value that is not a picture.
    static std::shared_ptr<engine::Texture> GetTexture2DForKey(const std::string& key);

    // Throws std::out_of_range for a lesson that was never played.
    static Lesson& GetLesson(int lessonID);
    // The topic of the lesson, created (with its lesson) when missing; never null.
    static std::shared_ptr<LessonTopic> GetLessonTopic(int lessonID, int lessonTopicID);

    // Writes the signed-in user's file and, online, starts the synchronisation.
    static void SaveUserData();

    // Developer keys: Down Arrow clears the dictionary, Up Arrow also deletes every user file. They
    // act only with the setting "developerKeys" on, since both are everyday keys on a desktop.
    void HandleDeveloperKeys(bool downArrow, bool upArrow);

    static void Register(engine::TypeBuilder<UserDataManager>& t);

protected:
    void Update() override;

private:
    static std::shared_ptr<TempUserData>& Held();
};
