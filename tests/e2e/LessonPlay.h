#pragma once

// What the lesson end-to-end tests share: the learner, registered on tovra-backend from another
// tablet, signed in on the app's own keyboard up to the module menu; the steps of a screen; and the
// learner's file read back, lesson by lesson and topic by topic.
#include "RunFolder.h"
#include "TovraProcess.h"
#include "support/LoopbackBackend.h"
#include "userdata/UserData.h"

#include "engine/core/Base64.h"
#include "engine/core/Files.h"
#include "engine/core/JsonValue.h"
#include "engine/render/ImageCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace e2e::lessons {

inline const std::string kIdCode = "0801198811111";
inline const std::string kPassword = "tortilla8";
// The "Finalizado" mark of a tile of the module menu.
inline const engine::Color32 kFinishedGreen{0x27, 0xae, 0x60, 255};

// Clicks on keys of the app's keyboard: panel "Numbers" or "Letters", keys by their label.
inline std::string Keys(const std::string& panel, const std::vector<std::string>& keys) {
    std::ostringstream s;
    for (const auto& k : keys)
        s << "click Canvas/Keyboard/" << panel << "/Key_" << k << "\n";
    return s.str();
}

inline UserData Learner() {
    UserData u(kIdCode);
    u.first_name = "Marta";
    u.last_name = "Rivera";
    u.gender = "f";
    u.privacy = "1";
    u.birthdate = "1988-5-2 00:00:00";
    u.phone_number = "98765432";
    u.password = kPassword;
    engine::Texture photo(24, 28);
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 24; ++x)
            photo.SetPixel(x, y, engine::Color32{240, 140, 20, 255});
    u.profile_pic = engine::Base64::Encode(engine::ImageCodec::EncodePNG(photo));
    return u;
}

// From the start screen: the identity number and the password, the welcome, the module menu.
inline std::string SignInToTheMenu() {
    std::ostringstream s;
    s << "wait 3\n" // the start-up check finds the backend, when there is one
      << "click Canvas/YaTengoCuenta\n"
      << "until-active Canvas/Identidad 10\n"
      << "wait 0.5\n"
      << "click Canvas/Identidad\n"
      << "wait 0.4\n"
      << Keys("Numbers", {"0", "8", "0", "1", "1", "9", "8", "8", "1", "1", "1", "1", "1", "Enter"})
      << "until-active Canvas/Clave/ClaveCampo 10\n"
      << "wait 0.3\n"
      << "click Canvas/Clave/ClaveCampo\n"
      << "wait 0.4\n"
      << Keys("Letters", {"t", "o", "r", "t", "i", "l", "l", "a", "8", "Enter"})
      << "until-active Canvas/Empezar 10\n"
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

// The app playing the script in the run's folder, headless and silent, online against the server.
inline e2e::TovraRun PlayOnline(const std::filesystem::path& dir, const std::string& scriptFile,
                                const testsupport::RealBackend& server) {
    return e2e::RunTovra({"--headless", "--data-dir", (dir / "data").string(), "--script", scriptFile},
                         dir / "output.txt", 300,
                         {"TOVRA_DEVELOPMENT_HOST=" + server.base(),
                          "TOVRA_APP_TOKEN=" + testsupport::kAppToken,
                          "TOVRA_CONNECTIVITY_URL=" + server.base() + "/", "TOVRA_AUDIO=none",
                          "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
}

// The learner's file in the run's data folder, as text.
inline std::optional<std::string> LearnerFileText(const std::filesystem::path& dir) {
    return engine::Files::Read((dir / "data" / ("userDataCache_" + kIdCode + ".db")).string());
}

// Pixels of one colour inside a box of the picture.
inline int Count(const engine::Texture& t, int x0, int y0, int x1, int y1, engine::Color32 c) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += e2e::Near(t.GetPixel(x, y), c, 12);
    return n;
}

// One lesson of the learner's file: the lesson record and its topics by id.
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

// A topic's answers: the key/value dictionary held in its extra_info.
inline std::map<std::string, std::string> Answers(const std::string& extraInfo) {
    std::map<std::string, std::string> out;
    auto d = engine::JsonValue::Parse(extraInfo);
    if (!d) return out;
    const auto &keys = (*d)["keys"].AsArray(), &values = (*d)["values"].AsArray();
    for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i)
        out[keys[i].AsString()] = values[i].AsString();
    return out;
}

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

} // namespace e2e::lessons
