/*
 * Exercises the class-wide store of the current user's data: string keys with typed getters,
 * lessons and topics, pictures, saving, and the developer keys. Values set by key land in the
 * current TempUserData and reach the disk when SaveUserData passes a UserData to the hook or,
 * without one, has the user's file written directly. Tests that save therefore read the user back
 * through TovraSaveCache or look for the file itself.
 */
#include "userdata/UserDataManager.h"
#include "userdata/TovraSaveCache.h"
#include "userdata/UserDataHooks.h"

#include "engine/core/Config.h"
#include "engine/core/Files.h"
#include "engine/device/Input.h"
#include "engine/render/Texture.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

using Tovra::Framework::Managers::TovraSaveCache;

namespace {

class UserDataManagerTest : public ::testing::Test {
protected:
    engine::testing::Harness harness;
};

} // namespace

TEST_F(UserDataManagerTest, HoldsTheDefaultUserOnFirstUse) {
    UserDataManager::SetTempUserData(nullptr);
    EXPECT_EQ(UserDataManager::GetStringForkey("Progreso.Registro", ""), "Finalizado");
    TempUserData* first = &UserDataManager::tempUserData();
    EXPECT_EQ(first, &UserDataManager::tempUserData());
}

TEST_F(UserDataManagerTest, KeyOperations) {
    EXPECT_FALSE(UserDataManager::ContainsKey(""));
    UserDataManager::SetValueForKey("", "x");
    EXPECT_FALSE(UserDataManager::ContainsKey(""));
    UserDataManager::SetValueForKey("Respuesta.Ahorro", "1500");
    EXPECT_TRUE(engine::Log::Contains("Value 1500 for key Respuesta.Ahorro on user dictionary"));
    EXPECT_EQ(UserDataManager::GetIntForKey("Respuesta.Ahorro", 0), 1500);
    EXPECT_EQ(UserDataManager::GetIntForKey("Respuesta.Nada", 7), 7);
    EXPECT_FLOAT_EQ(UserDataManager::GetFloatForKey("Respuesta.Ahorro", 0), 1500.0f);
    EXPECT_FLOAT_EQ(UserDataManager::GetFloatForKey("Respuesta.Nada", 0.5f), 0.5f);
    UserDataManager::SetValueForKey("Respuesta.Texto", "mil");
    // The default covers an absent key only. A stored text that is no number throws, so callers
    // that read free text as a number must be ready for it.
    EXPECT_THROW(UserDataManager::GetIntForKey("Respuesta.Texto", 0), std::invalid_argument);
    EXPECT_THROW(UserDataManager::GetFloatForKey("Respuesta.Texto", 0), std::invalid_argument);
    UserDataManager::RemoveKey("Respuesta.Texto");
    UserDataManager::RemoveKey("Respuesta.Texto");
    EXPECT_FALSE(UserDataManager::ContainsKey("Respuesta.Texto"));
}

// Identity numbers, names, phone numbers and birth dates: the line stays, the value is masked.
TEST_F(UserDataManagerTest, WhoTheUserIsNeverReachesTheLog) {
    const std::pair<const char*, const char*> personal[] = {{"Usuario.NumeroIdentidad", "0801199012345"},
                                                            {"Usuario.Nombre", "Ana Maria"},
                                                            {"Usuario.Apellido", "Lopez"},
                                                            {"Usuario.Telefono", "98765432"},
                                                            {"Usuario.FechaDeNacimiento", "29/12/2000"}};
    for (auto [key, value] : personal) {
        UserDataManager::SetValueForKey(key, value);
        EXPECT_EQ(UserDataManager::GetStringForkey(key, ""), value);
        EXPECT_TRUE(engine::Log::Contains(std::string("Value **** for key ") + key + " on user dictionary"));
    }
    // Masking goes by key, not by group: this value is printed as it is, although its key shares
    // the Usuario prefix with the masked ones.
    UserDataManager::SetValueForKey("Usuario.Municipio", "30");
    EXPECT_TRUE(engine::Log::Contains("Value 30 for key Usuario.Municipio on user dictionary"));
    UserDataManager::SaveUserData();
    // Usuario.NumeroIdentidad, set in the loop, becomes the identity code that names the file, so
    // the load has to use that value.
    EXPECT_EQ(TovraSaveCache::LoadUserData("0801199012345").user_data.first_name, "Ana Maria");
    for (auto& line : engine::Log::Captured())
        for (auto [key, value] : personal)
            EXPECT_EQ(line.text.find(value), std::string::npos) << line.text;
}

TEST_F(UserDataManagerTest, ThePasswordNeverReachesTheLog) {
    UserDataManager::SetValueForKey("Usuario.Contrasena", "s3cr3t-pw");
    EXPECT_EQ(UserDataManager::GetStringForkey("Usuario.Contrasena", ""), "s3cr3t-pw");
    UserDataManager::SaveUserData();
    // No identity number was set in this test, so the user was saved under the empty code.
    auto user = TovraSaveCache::LoadUserData("");
    EXPECT_EQ(user.user_data.password, "s3cr3t-pw");
    // Nor does the first typing of a new password, kept under a key of its own.
    UserDataManager::SetValueForKey("Registro.ContrasenaPrimera", "otra-clave-9");
    EXPECT_EQ(UserDataManager::GetStringForkey("Registro.ContrasenaPrimera", ""), "otra-clave-9");
    for (auto& line : engine::Log::Captured()) {
        EXPECT_EQ(line.text.find("s3cr3t-pw"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("otra-clave-9"), std::string::npos) << line.text;
    }
}

TEST_F(UserDataManagerTest, LessonTopicIsMadeOnceAndStaysValidAsTheLessonGrows) {
    // Asking for a topic creates it, along with its lesson when needed. Asking for a lesson alone
    // creates nothing and throws, as lesson 4 shows below.
    auto topic = UserDataManager::GetLessonTopic(3, 12);
    topic->SetValueForKey("help_button", "1");
    for (int i = 13; i < 100; ++i)
        UserDataManager::GetLessonTopic(3, i);
    EXPECT_EQ(UserDataManager::GetLessonTopic(3, 12), topic);
    // Topic 12 plus topics 13 to 99, which are 87, make 88; asking for 12 again added none. Growth
    // may move the vector's storage, but its elements are shared pointers, so the topic itself
    // stays where it is.
    EXPECT_EQ(UserDataManager::GetLesson(3).topic_played.size(), 88u);
    EXPECT_EQ(UserDataManager::GetLesson(3).topic_played[0]->GetIntForKey("help_button", 0), 1);
    EXPECT_THROW(UserDataManager::GetLesson(4), std::out_of_range);

    // A screen's topic outlives the data being swapped by a sign-in.
    UserDataManager::SetTempUserData(TempUserData::GetDefault());
    // The shared pointer held here keeps the topic alive after the data that listed it is
    // replaced. The new data does not list lesson 3, so changes made through this pointer no
    // longer reach the current user.
    EXPECT_EQ(topic->GetIntForKey("help_button", 0), 1);
    EXPECT_FALSE(UserDataManager::tempUserData().lessonsDict.ContainsKey(3));
}

TEST_F(UserDataManagerTest, PicturesAreStoredAsJpegInBase64) {
    engine::Texture picture(256, 192, engine::Color32{200, 40, 40, 255});
    UserDataManager::SetTexture2DForKey("Usuario.Foto", picture);
    std::string text = UserDataManager::GetStringForkey("Usuario.Foto", "");
    EXPECT_EQ(text.substr(0, 4), "/9j/"); // Base64 of the JPEG start-of-image marker
    auto back = UserDataManager::GetTexture2DForKey("Usuario.Foto");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Width(), 256);
    EXPECT_EQ(back->Height(), 192);
    EXPECT_NEAR(back->GetPixel(100, 100).r, 200, 8);
    // Compares pointers: each call decodes a texture of its own, so two callers do not share one.
    EXPECT_NE(back, UserDataManager::GetTexture2DForKey("Usuario.Foto"));

    EXPECT_THROW(UserDataManager::GetTexture2DForKey("Cerdo.Foto"), std::out_of_range);
    UserDataManager::SetValueForKey("Cerdo.Foto", "not base64!");
    EXPECT_THROW(UserDataManager::GetTexture2DForKey("Cerdo.Foto"), std::invalid_argument);
    // Well-formed Base64 whose bytes are no picture. It fails with the same exception as text that
    // is not Base64, while an absent key gives out_of_range.
    UserDataManager::SetValueForKey("Cerdo.Foto", "QUJDRA==");
    EXPECT_THROW(UserDataManager::GetTexture2DForKey("Cerdo.Foto"), std::invalid_argument);
}

TEST_F(UserDataManagerTest, SaveGoesThroughTheAppManagerWhenItIsWired) {
    UserDataManager::SetValueForKey("Usuario.NumeroIdentidad", "123");
    std::vector<UserData> saved;
    UserDataHooks::saveUserData = [&](const UserData& u) { saved.push_back(u); };
    UserDataManager::SaveUserData();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].id_code, "123");
    // The hook takes the place of the direct save rather than adding to it, so whoever sets it has
    // to see to the file.
    EXPECT_FALSE(engine::Files::Exists(harness.dataDir() + "/userDataCache_123.db"));

    // The hook refers to the local vector and must not be called once this test has ended;
    // clearing it also brings the direct save back.
    UserDataHooks::saveUserData = nullptr;
    UserDataManager::SaveUserData();
    EXPECT_TRUE(engine::Files::Exists(harness.dataDir() + "/userDataCache_123.db"));
}

TEST_F(UserDataManagerTest, DeveloperKeysActOnlyWhenTurnedOn) {
    UserData other("999");
    ASSERT_TRUE(TovraSaveCache::SaveUserData(other));
    harness.Create("Manager")->AddComponent<UserDataManager>();
    // The keys go down after the input frame begins and stay down for the one stepped frame in
    // which the component can see them. They are then released, so the next press starts from keys
    // that are up.
    auto press = [&](std::initializer_list<const char*> keys) {
        engine::Input::BeginFrame();
        for (const char* k : keys)
            engine::Input::InjectKey(k, true);
        harness.StepFrames(1);
        for (const char* k : keys)
            engine::Input::InjectKey(k, false);
    };
    // With the setting left at its default both keys do nothing: the user's data and the saved
    // file of 999 survive.
    press({"Down", "Up"});
    EXPECT_TRUE(UserDataManager::ContainsKey("Usuario.Nombre"));
    EXPECT_TRUE(engine::Files::Exists(harness.dataDir() + "/userDataCache_999.db"));

    engine::Config::Override("developerKeys", "true");
    // Down resets only the data in memory; saved files stay.
    press({"Down"});
    EXPECT_FALSE(UserDataManager::ContainsKey("Usuario.Nombre"));
    EXPECT_TRUE(engine::Log::Contains("progress removed"));
    EXPECT_TRUE(engine::Files::Exists(harness.dataDir() + "/userDataCache_999.db"));

    UserDataManager::SetValueForKey("x", "1");
    // Up goes further: it clears the data in memory and deletes the saved file of 999 as well.
    press({"Up"});
    EXPECT_FALSE(UserDataManager::ContainsKey("x"));
    EXPECT_FALSE(engine::Files::Exists(harness.dataDir() + "/userDataCache_999.db"));
}
