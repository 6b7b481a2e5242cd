#pragma once

// What every lesson's end-to-end run shares: a learner registered on tovra-backend, the way from the
// start screen to the module menu on the app's keyboard, keys and amounts typed on it, the step to
// the next screen, and the lesson as the learner's file holds it.
#include "RunFolder.h"
#include "TovraProcess.h"
#include "support/LoopbackBackend.h"
#include "userdata/UserData.h"

#include "engine/core/Base64.h"
#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/JsonValue.h"
#include "engine/render/ImageCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace e2e::lesson {

// The money format of the app's culture: "L", a no-break space, grouped digits and the cents.
inline std::string Money(const std::string& digits) {
    return "L\xC2\xA0" + digits;
}

// Clicks on keys of the on-screen keyboard's panel ("Numbers", "Letters").
inline std::string Keys(const std::string& panel, const std::vector<std::string>& keys) {
    std::ostringstream s;
    for (const auto& k : keys)
        s << "click Canvas/Keyboard/" << panel << "/Key_" << k << "\n";
    return s.str();
}

// An amount typed on the keypad digit by digit, then Enter.
inline std::string Amount(const std::string& digits) {
    std::vector<std::string> keys;
    for (char c : digits)
        keys.emplace_back(1, c);
    keys.emplace_back("Enter");
    return Keys("Numbers", keys);
}

// The field at that path touched, its amount typed and entered.
inline std::string TypeInto(const std::string& field, const std::string& digits) {
    return "click " + field + "\nwait 0.6\n" + Amount(digits) + "wait 1\n";
}

// A learner as another tablet registered her: names, phone, password and a small photo.
inline UserData Learner(const std::string& idCode, const std::string& password) {
    UserData u(idCode);
    u.first_name = "Marta";
    u.last_name = "Rivera";
    u.gender = "f";
    u.privacy = "1";
    u.birthdate = "1988-5-2 00:00:00";
    u.phone_number = "98765432";
    u.password = password;
    engine::Texture photo(24, 28);
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 24; ++x)
            photo.SetPixel(x, y, engine::Color32{240, 140, 20, 255});
    u.profile_pic = engine::Base64::Encode(engine::ImageCodec::EncodePNG(photo));
    return u;
}

// The learner's file on the tablet, as an earlier registration or sign-in left it.
inline void WriteLearnerFile(const std::filesystem::path& data, const UserData& learner) {
    ASSERT_TRUE(engine::Files::WriteAtomic((data / ("userDataCache_" + learner.id_code + ".db")).string(),
                                           engine::Json::ToJson(UserDataContainer(learner))));
}

// From the start screen: the identity number and the password (letters and digits), the welcome,
// the module menu.
inline std::string SignInToTheMenu(const std::string& idCode, const std::string& password) {
    std::vector<std::string> id, pass;
    for (char c : idCode)
        id.emplace_back(1, c);
    for (char c : password)
        pass.emplace_back(1, c);
    id.emplace_back("Enter");
    pass.emplace_back("Enter");
    std::ostringstream s;
    s << "wait 3\n" // the start-up check finds the backend, when there is one
      << "click Canvas/YaTengoCuenta\n"
      << "until-active Canvas/Identidad 10\n"
      << "wait 0.5\n"
      << "click Canvas/Identidad\n"
      << "wait 0.4\n"
      << Keys("Numbers", id) << "until-active Canvas/Clave/ClaveCampo 10\n"
      << "wait 0.3\n"
      << "click Canvas/Clave/ClaveCampo\n"
      << "wait 0.4\n"
      << Keys("Letters", pass) << "until-active Canvas/Empezar 10\n"
      << "wait 0.5\n"
      << "click Canvas/Empezar\n"
      << "until-active Canvas/Lecciones 10\n"
      << "wait 0.5\n";
    return s.str();
}

// Continue, once the screen's praise had the time to be said, and the next screen.
inline std::string Next(int topic) {
    std::ostringstream s;
    s << "click Canvas/HUD/Continuar\n"
      << "until-active Canvas/Tema" << topic << " 5\n"
      << "wait 1\n";
    return s.str();
}

// The quiz of a lesson's `topic` screen: each question answered in turn ("Si" or "No"), then the
// score of right and wrong answers checked.
inline std::string Quiz(int topic, const std::vector<std::string>& answers, int right, int wrong) {
    const std::string at = "Canvas/Tema" + std::to_string(topic) + "/Contenido/";
    std::ostringstream s;
    for (std::size_t q = 1; q <= answers.size(); ++q)
        s << "until-active " << at << "Pregunta" << q << " 15\n"
          << "wait 3\n"
          << "click " << at << "Pregunta" << q << "/Botones/" << answers[q - 1] << "\n"
          << "wait 1\n";
    s << "wait 6\n"
      << "expect-text " << at << "Puntaje/Buenas \"" << right << "\"\n"
      << "expect-text " << at << "Puntaje/Malas \"" << wrong << "\"\n";
    return s.str();
}

// The app playing the script, headless and silent, on the run's data folder, online against the
// server.
inline TovraRun PlayOnline(const std::filesystem::path& dir, const std::string& scriptFile,
                           const testsupport::RealBackend& server) {
    return RunTovra({"--headless", "--data-dir", (dir / "data").string(), "--script", scriptFile},
                    dir / "output.txt", 300,
                    {"TOVRA_DEVELOPMENT_HOST=" + server.base(), "TOVRA_APP_TOKEN=" + testsupport::kAppToken,
                     "TOVRA_CONNECTIVITY_URL=" + server.base() + "/", "TOVRA_AUDIO=none",
                     "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
}

// The learner registered on tovra-backend from another tablet, and the run's data folder past the
// start screen's first-run tour.
inline void RegisterLearner(testsupport::RealBackend& server, const std::filesystem::path& dataDir,
                            const std::string& idCode, const std::string& password) {
    ASSERT_GT(server.port, 0);
    auto answer = server.service->Register(
        {{"user_json", engine::Json::ToJson(UserDataContainer(Learner(idCode, password)))}});
    ASSERT_NE(answer.find("\"s\":200"), std::string::npos) << answer;
    MarkStartTourSeen(dataDir);
}

// The closing screen heard to its end, its continue back to the module menu, the lesson's tile
// ("Lecciones/Ahorro") marked "Finalizado", the lesson given time to reach the backend; the closing
// screen's and the menu's pictures taken.
inline std::string FinishTheLesson(const std::string& tile, double closingSeconds,
                                   const std::string& closingShot, const std::string& menuShot) {
    std::ostringstream s;
    s << "wait " << closingSeconds << "\n"
      << "shot " << closingShot << "\n"
      << "click Canvas/HUD/Continuar\n"
      << "until-active Canvas/Lecciones 15\n"
      << "until-active Canvas/" << tile << "/Finalizado 5\n"
      << "wait 4\n"
      << "shot " << menuShot << "\n"
      << "quit\n";
    return s.str();
}

// One lesson of the learner's record: its topics by id.
struct Topics {
    std::map<int, const engine::JsonValue*> byId;
    const engine::JsonValue* lesson = nullptr;
};

inline Topics LessonTopics(const engine::JsonValue& user, int lessonId) {
    Topics out;
    for (const auto& l : user["lessons_played"].AsArray()) {
        if (l["lesson_id"].AsInt() != lessonId) continue;
        out.lesson = &l;
        for (const auto& t : l["topic_played"].AsArray())
            out.byId[static_cast<int>(t["lesson_topic_id"].AsInt())] = &t;
    }
    return out;
}

// The key/values of a topic's extra_info (as the app's file or the backend holds it).
inline std::map<std::string, std::string> Answers(const std::string& extraInfo) {
    std::map<std::string, std::string> out;
    auto d = engine::JsonValue::Parse(extraInfo);
    if (!d) return out;
    const auto &keys = (*d)["keys"].AsArray(), &values = (*d)["values"].AsArray();
    for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i)
        out[keys[i].AsString()] = values[i].AsString();
    return out;
}

// A topic's answers: the key/values of its extra_info.
inline std::map<std::string, std::string> Answers(const engine::JsonValue& topic) {
    return Answers(topic["extra_info"].AsString());
}

// Every topic of a lesson played through: its dates, its play time, the HUD's counters, and the
// backend's acceptance.
inline void ExpectEveryTopicPlayedAndAccepted(const Topics& topics) {
    for (auto& [id, topic] : topics.byId) {
        SCOPED_TRACE("topic " + std::to_string(id));
        EXPECT_FALSE((*topic)["begin_date"].AsString().empty());
        EXPECT_FALSE((*topic)["end_date"].AsString().empty());
        EXPECT_GT((*topic)["play_time"].AsInt(), 0);
        EXPECT_FALSE((*topic)["processed_at"].AsString().empty());
        EXPECT_EQ(Answers(*topic).count("help_button"), 1u);
    }
}

// The learner's file in the data folder, parsed; nothing when it is missing or unreadable.
inline std::optional<engine::JsonValue> LearnerFile(const std::filesystem::path& data,
                                                    const std::string& idCode) {
    auto text = engine::Files::Read((data / ("userDataCache_" + idCode + ".db")).string());
    if (!text) return std::nullopt;
    return engine::JsonValue::Parse(*text);
}

// Pixels of one colour inside a box of the picture.
inline int Count(const engine::Texture& t, int x0, int y0, int x1, int y1, engine::Color32 c) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += Near(t.GetPixel(x, y), c, 12);
    return n;
}

} // namespace e2e::lesson
