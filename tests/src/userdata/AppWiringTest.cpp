// The user data reads its settings from the held app manager, and the start-up hands it the campaign.
#include "core/TovraApp.h"
#include "userdata/TempUserData.h"
#include "userdata/TovraCache.h"
#include "userdata/TovraSaveCache.h"
#include "userdata/UserDataManager.h"

#include "engine/core/Files.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

using Tovra::Framework::Managers::TovraApp;
using Tovra::Framework::Managers::TovraCache;

namespace {

class AppWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto settings = std::make_shared<TovraSettings>();
        settings->municipallitiesText = std::make_shared<engine::TextAsset>();
        // The line ends are mixed: the names are compared whole below, so a carriage return kept
        // from the second line would make San Pedro Sula fail.
        settings->municipallitiesText->text = "Distrito Central\nSan Pedro Sula\r\nLa Ceiba";
        settings->progress = std::make_shared<TovraProgress>();
        settings->progress->milestones = {{5, "Progreso.Modulo1"}};
        app = harness.Create("App")->AddComponent<TovraApp>();
        app->settings = settings;
        app->debug = true;
    }
    engine::testing::Harness harness;
    TovraApp* app = nullptr;
};

} // namespace

TEST_F(AppWiringTest, StartUpCopiesTheCampaignAndOffset) {
    // An unset hook cannot be called, so the test stops here if start-up has not filled it.
    ASSERT_TRUE(TovraApp::hooks().copyUserDefaults);
    TovraApp::hooks().copyUserDefaults(4, 20);
    EXPECT_EQ(TempUserData::campaignId, 4);
    EXPECT_EQ(TempUserData::municipalitiesIndexOffset, 20);
}

TEST_F(AppWiringTest, MunicipalitiesAndMilestonesComeFromTheSettings) {
    auto& d = UserDataManager::tempUserData();
    // The key holds a zero-based index into the list as text, so 1 is the second line, San Pedro
    // Sula.
    d.userDict.Set("Usuario.Municipio", "1");
    d.lessonsDict.Set(5, Lesson(5));
    UserData u = d.ToUserData();
    EXPECT_EQ(u.town, "San Pedro Sula");
    EXPECT_EQ(d.GetDictData("Progreso.Modulo1", ""), "Finalizado");
    // Only the name changes, while town_id still belongs to San Pedro Sula. The 2 expected below
    // shows that the name decides the index.
    u.town = "La Ceiba";
    EXPECT_EQ(TempUserData::FromUserData(u).GetDictData("Usuario.Municipio", ""), "2");
}

TEST_F(AppWiringTest, SavingOnlineStartsTheSynchronisation) {
    int passes = 0;
    // Puts a counter in place of the real synchronisation. Saving offline leaves it at 0, and
    // after Initialize(true) one save adds one pass. The identity number set next becomes part of
    // the file name.
    TovraApp::hooks().syncUserCache = [&] { ++passes; };
    UserDataManager::SetValueForKey("Usuario.NumeroIdentidad", "321");
    UserDataManager::SaveUserData();
    EXPECT_EQ(passes, 0);
    TovraApp::Initialize(true);
    UserDataManager::SaveUserData();
    EXPECT_EQ(passes, 1);
    EXPECT_TRUE(engine::Files::Exists(harness.dataDir() + "/userDataCache_321.db"));
}

TEST_F(AppWiringTest, TheCacheWritesItsOptionalLinesInDebug) {
    TovraCache::LoadCache();
    EXPECT_TRUE(engine::Log::Contains("No cache found, creating a new one."));
    app->debug = false;
    // Without this the message of the first load would still be in the capture and the last check
    // would fail.
    engine::Log::ClearCapture();
    TovraCache::LoadCache();
    EXPECT_FALSE(engine::Log::Contains("No cache found"));
}
