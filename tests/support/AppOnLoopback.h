/*
 * Runs the app against a local server and lets a test look at what the app stored. The constructor
 * prepares the settings and the HTTP client, and the destructor undoes this once requests have
 * ended. In between, a test builds users and lessons with the static helpers, drives the app and
 * reads the user files directly.
 */
#pragma once

// A headless app world pointed at a backend on loopback: settings overridden to its address and
// token, the app's singletons and class-wide state back to those of a fresh process (a second one in a
// test is another tablet).

#include "AppWiring.h"
#include "backend/BackendAnswer.h"
#include "backend/BusyIndicator.h"
#include "backend/TovraCommunications.h"
#include "core/TovraApp.h"
#include "userdata/TempUserData.h"
#include "userdata/TovraSaveCache.h"
#include "userdata/UserDataHooks.h"
#include "userdata/UserDataManager.h"

#include "engine/core/Config.h"
#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/net/HttpClient.h"
#include "engine/testing/Harness.h"

#include "support/LoopbackBackend.h"

#include <optional>
#include <string>

namespace testsupport {

using namespace Tovra::Framework::Managers;

class AppOnLoopback {
public:
    explicit AppOnLoopback(const std::string& baseUrl, double stallSeconds = 30) {
        AppWiring::ResetForTests();
        engine::Config::Override("developmentHost", baseUrl);
        engine::Config::Override("productionHost", baseUrl);
        engine::Config::Override("appToken", kAppToken);
        engine::Config::Override("connectivityUrl", baseUrl + "/");
        auto options = engine::HttpClient::Instance().GetOptions();
        // Copied before the two timeouts are changed, because the client is shared by the whole
        // process and the destructor has to put these values back.
        savedOptions = options;
        options.connectTimeoutSeconds = 2;
        options.stallSeconds = stallSeconds;
        engine::HttpClient::Instance().SetOptions(options);
        TovraSaveCache::Instance(); // the pass and its log sink live on it
    }
    ~AppOnLoopback() {
        // Requests in flight get up to 5 seconds to finish first, so that they do not run on into
        // the restored options and the reset state.
        engine::HttpClient::Instance().WaitAll(5);
        engine::HttpClient::Instance().SetOptions(savedOptions);
        AppWiring::ResetForTests();
    }

    static void Online(bool online) { TovraApp::Initialize(online); }

    std::string FilePath(const std::string& idCode) const {
        return engine::AppData::Path() + TovraSaveCache::GetUserDataFileName(idCode);
    }
    bool HasFile(const std::string& idCode) const { return engine::Files::Exists(FilePath(idCode)); }
    std::optional<UserData> ReadFile(const std::string& idCode) const {
        auto text = engine::Files::Read(FilePath(idCode));
        if (!text) return std::nullopt;
        UserDataContainer c;
        // An absent file and one that does not parse both give nullopt; HasFile tells them apart.
        // The text is parsed here directly, so the checks and log lines of LoadUserData play no
        // part.
        if (!engine::Json::FromJsonOverwrite(*text, c)) return std::nullopt;
        return c.user_json;
    }
    std::optional<std::string> FileText(const std::string& idCode) const {
        return engine::Files::Read(FilePath(idCode));
    }

    // A user as the registration form leaves it: no backend id, no modified_at.
    static UserData NewUser(const std::string& idCode, const std::string& password = "clave-secreta") {
        UserData u(idCode);
        u.first_name = "Ana";
        u.last_name = "López";
        u.gender = "f";
        u.privacy = "1";
        u.birthdate = "1990-3-5 00:00:00";
        // Takes at most seven characters of the code: "0801199012345" gives "90801199" and "123"
        // gives "9123". Codes that agree in their first seven characters get the same number.
        u.phone_number = "9" + idCode.substr(0, std::min<std::size_t>(7, idCode.size()));
        u.password = password;
        u.email = "ana@example.org";
        u.town_id = "4";
        u.town = "Jutiapa";
        u.campaign_id = "2";
        return u;
    }
    static Lesson PlayedLesson(int lessonId, std::vector<int> topicIds) {
        Lesson l(lessonId);
        for (int id : topicIds) {
            auto t = std::make_shared<LessonTopic>(id);
            t->begin_date = "2026-01-02 10:00:00";
            t->end_date = "2026-01-02 10:05:00";
            // In seconds, matching the five minutes between the two dates above.
            t->play_time = 300;
            t->SetValueForKey("respuesta", std::to_string(id));
            l.topic_played.push_back(t);
        }
        return l;
    }

    // As a member, the harness is built before the constructor body touches the settings and
    // destroyed after the destructor body has finished its reset.
    engine::testing::Harness h;

private:
    engine::HttpClient::Options savedOptions;
};

} // namespace testsupport
