// Signing in on a tablet without a connection, as a learner does: "Ya tengo cuenta" on the start
// screen, the identity number and the password on the app's own keyboard, the welcome with the
// learner's photo, avatar and name, then the module menu with the played lesson marked; its exit
// quits the app. A wrong password keeps the learner on the sign-in with a notice.
#include "RunFolder.h"
#include "TovraProcess.h"
#include "support/LoopbackBackend.h"
#include "userdata/UserData.h"

#include "engine/core/Base64.h"
#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;
using engine::Color32;

namespace {

const std::string kIdCode = "0801199512345";

// Pixels of one colour inside a box of the picture.
int Count(const engine::Texture& t, int x0, int y0, int x1, int y1, Color32 c) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += e2e::Near(t.GetPixel(x, y), c, 12);
    return n;
}

std::string Keys(const std::string& panel, const std::vector<std::string>& keys) {
    std::ostringstream s;
    for (const auto& k : keys)
        s << "click Canvas/Keyboard/" << panel << "/Key_" << k << "\n";
    return s.str();
}

// A learner registered on this tablet earlier: a photo (plain orange), a red hat and a blue bow on
// the avatar, and the saving lesson (id 1) played to its closing screen (topic 9; see
// content/resources/TovraProgress.json).
void WriteLearner(const fs::path& dataDir) {
    UserData u(kIdCode);
    u.first_name = "Marta";
    u.last_name = "Rivera";
    u.gender = "f";
    u.password = "maiz25";
    engine::Texture photo(48, 56);
    for (int y = 0; y < 56; ++y)
        for (int x = 0; x < 48; ++x)
            photo.SetPixel(x, y, Color32{240, 140, 20, 255});
    u.profile_pic = engine::Base64::Encode(engine::ImageCodec::EncodePNG(photo));
    AvatarInfo avatar;
    avatar.g = "f";
    avatar.c1 = "3";
    avatar.c2 = "6";
    u.avatar_info = engine::Json::ToJson(avatar);
    Lesson saving;
    saving.lesson_id = 1;
    saving.begin_date = "2026-03-01 09:00:00";
    saving.end_date = "2026-03-01 09:10:00";
    auto topic = std::make_shared<LessonTopic>();
    topic->lesson_id = 1;
    topic->lesson_topic_id = 9;
    saving.topic_played.push_back(topic);
    u.lessons_played.push_back(saving);
    ASSERT_TRUE(engine::Files::WriteAtomic((dataDir / ("userDataCache_" + kIdCode + ".db")).string(),
                                           engine::Json::ToJson(UserDataContainer(u))));
}

// The script played on a tablet whose backend is the one at that address.
e2e::TovraRun RunOnline(const e2e::RunFolder& run, const std::string& steps, const std::string& base) {
    return e2e::RunTovra(
        {"--headless", "--data-dir", (run.path() / "data").string(), "--script", run.Script(steps)},
        run.path() / "output.txt", 120,
        {"TOVRA_DEVELOPMENT_HOST=" + base, "TOVRA_APP_TOKEN=" + testsupport::kAppToken,
         "TOVRA_CONNECTIVITY_URL=" + base + "/", "TOVRA_AUDIO=none", "SDL_VIDEODRIVER=dummy",
         "SDL_AUDIODRIVER=dummy"});
}

} // namespace

TEST(SignInFlow, OfflineTheIdentityNumberAndPasswordOpenTheWelcomeAndTheModuleMenu) {
    e2e::RunFolder run("signin");
    const fs::path& dir = run.path();
    auto shot = [&](const char* name) { return run.Shot(name); };
    e2e::MarkStartTourSeen(dir / "data");
    WriteLearner(dir / "data");

    std::ostringstream steps;
    steps << "wait 0.5\n"
          << "click Canvas/YaTengoCuenta\n"
          << "until-active Canvas/Identidad 10\n"
          << "wait 0.5\n"
          << "click Canvas/Identidad\n"
          << "wait 0.4\n"
          << Keys("Numbers", {"0", "8", "0", "1", "1", "9", "9", "5", "1", "2", "3", "4", "5"})
          << "expect-text Canvas/Identidad/Text \"0801-1995-12345\"\n"
          << Keys("Numbers", {"Enter"})
          // The number alone opens nothing: the password step appears.
          << "until-active Canvas/Clave/ClaveCampo 5\n"
          << "wait 0.3\n"
          << "click Canvas/Clave/ClaveCampo\n"
          << "wait 0.4\n"
          << Keys("Letters", {"m", "a", "i", "z", "2", "Enter"}) << "until-active Canvas/AvisoClave 5\n"
          << "wait 0.5\n"
          << "expect-text Canvas/AvisoClave \"La contraseña no es correcta.\"\n"
          << "expect-text Canvas/Clave/ClaveCampo/Text \"*****\"\n"
          << "shot " << shot("wrong.png")
          << "\n"
          // The field keeps what was typed: the missing digit and enter.
          << "click Canvas/Clave/ClaveCampo\n"
          << "wait 0.4\n"
          << Keys("Letters", {"5", "Enter"}) << "until-active Canvas/Empezar 10\n"
          << "wait 0.8\n"
          << "expect-text Canvas/Nombre \"Marta\"\n"
          << "shot " << shot("welcome.png") << "\n"
          << "click Canvas/Empezar\n"
          << "until-active Canvas/Lecciones 10\n"
          << "wait 0.8\n"
          << "shot " << shot("menu.png") << "\n"
          << "click Canvas/HUD/BarraTitulo/Salir\n"
          << "until-active Canvas/PanelSalir/Caja 3\n"
          << "wait 0.5\n"
          << "shot " << shot("exit.png") << "\n"
          << "click Canvas/PanelSalir/Caja/Si\n"
          << "wait 2\n"
          // Reached only when the app did not quit.
          << "expect-text Canvas/LeccionesTitulo \"the app should have quit\"\n";
    const std::string script = run.Script(steps.str());
    auto result = e2e::RunTovra({"--headless", "--data-dir", (dir / "data").string(), "--script", script},
                                dir / "output.txt", 120);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("Exit"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("maiz2"), std::string::npos) << "no password reaches the log";

    const engine::Texture wrong = run.Load("wrong.png"), welcome = run.Load("welcome.png"),
                          menu = run.Load("menu.png");
    const Color32 noticeRed{0xc0, 0x39, 0x2b, 255}, orange{240, 140, 20, 255}, green{0x27, 0xae, 0x60, 255};
    // The notice under the password, in red, above the keyboard.
    EXPECT_GT(Count(wrong, 320, 350, 960, 390, noticeRed), 100);
    // The welcome: the photo fills its frame on the left; the avatar wears its red hat and blue glasses.
    EXPECT_GT(Count(welcome, 300, 260, 520, 520, orange), 40000);
    EXPECT_GT(Count(welcome, 760, 200, 1000, 600, Color32{255, 0, 0, 255}), 1000);
    EXPECT_GT(Count(welcome, 760, 200, 1000, 600, Color32{56, 53, 255, 255}), 1000);
    // The module menu: the saving lesson (first) shows its green "Finalizado" mark; the budget
    // lesson (second), never played, does not.
    EXPECT_GT(Count(menu, 70, 318, 240, 350, green), 1500);
    EXPECT_LT(Count(menu, 320, 318, 490, 350, green), 50);
}

TEST(SignInFlow, AnUnknownNumberOrAPhoneOfflineKeepsThePasswordStepHiddenAndBackLeadsToTheStart) {
    e2e::RunFolder run("signin-refused");
    const fs::path& dir = run.path();
    e2e::MarkStartTourSeen(dir / "data");
    WriteLearner(dir / "data");
    std::ostringstream steps;
    steps << "wait 0.5\n"
          << "click Canvas/YaTengoCuenta\n"
          << "until-active Canvas/Identidad 10\n"
          << "wait 0.5\n"
          // A number with no file on this tablet, and no connection to ask.
          << "click Canvas/Identidad\n"
          << "wait 0.4\n"
          << Keys("Numbers", {"0", "8", "0", "1", "1", "9", "9", "5", "9", "9", "9", "9", "9", "Enter"})
          << "until-active Canvas/AvisoIdentidad 5\n"
          << "expect-text Canvas/AvisoIdentidad \"No encontramos ese número.\"\n"
          // The phone way in: without a connection it cannot be checked either.
          << "click Canvas/UsarTelefono\n"
          << "until-active Canvas/Telefono 2\n"
          << "wait 0.5\n"
          << "expect-text Canvas/TelefonoLabel \"Tu número de teléfono\"\n"
          << "click Canvas/Telefono\n"
          << "wait 0.4\n"
          << Keys("Numbers", {"9", "8", "7", "6", "5", "4", "3", "2", "Enter"})
          << "until-active Canvas/AvisoIdentidad 5\n"
          << "expect-text Canvas/Telefono/Text \"98765432\"\n"
          // Back to the identity number: the learner's own signs in and the password step appears.
          << "click Canvas/UsarIdentidad\n"
          << "until-active Canvas/Identidad 2\n"
          << "wait 0.5\n"
          << "click Canvas/Identidad\n"
          << "wait 0.4\n"
          << Keys("Numbers", {"Backspace", "Backspace", "Backspace", "Backspace", "Backspace", "1", "2", "3",
                              "4", "5", "Enter"})
          << "until-active Canvas/Clave/ClaveCampo 5\n"
          // Back to the start screen, whose choices work again.
          << "click Canvas/Volver\n"
          << "until-active Canvas/Registrarme 10\n"
          << "wait 0.5\n"
          << "click Canvas/YaTengoCuenta\n"
          << "until-active Canvas/Identidad 10\n"
          << "quit\n";
    const std::string script = run.Script(steps.str());
    auto result = e2e::RunTovra({"--headless", "--data-dir", (dir / "data").string(), "--script", script},
                                dir / "output.txt", 120);
    EXPECT_EQ(result.status, 0) << result.output;
}

// A tablet that has never seen the learner asks tovra-backend, keeps the learner's file, and lets the
// learner in with the password registered on another tablet.
TEST(SignInFlow, OnlineAFreshTabletSignsInThroughTheBackendAndKeepsTheLearnersFile) {
    e2e::RunFolder run("signin-online");
    const fs::path& dir = run.path();
    testsupport::RealBackend server((dir / "backend.db").string());
    ASSERT_GT(server.port, 0);
    UserData u("0801199077777");
    u.first_name = "Rosa";
    u.last_name = "Mejía";
    u.gender = "f";
    u.privacy = "1";
    u.birthdate = "1990-3-5 00:00:00";
    u.phone_number = "98761234";
    u.password = "luna7";
    auto answer = server.service->Register({{"user_json", engine::Json::ToJson(UserDataContainer(u))}});
    ASSERT_NE(answer.find("\"s\":200"), std::string::npos) << answer;
    e2e::MarkStartTourSeen(dir / "data");

    std::ostringstream steps;
    steps << "wait 3\n" // the start-up check finds the backend
          << "click Canvas/YaTengoCuenta\n"
          << "until-active Canvas/Identidad 10\n"
          << "wait 0.5\n"
          << "click Canvas/Identidad\n"
          << "wait 0.4\n"
          << Keys("Numbers", {"0", "8", "0", "1", "1", "9", "9", "0", "7", "7", "7", "7", "7", "Enter"})
          << "until-active Canvas/Clave/ClaveCampo 10\n"
          << "wait 0.3\n"
          << "click Canvas/Clave/ClaveCampo\n"
          << "wait 0.4\n"
          << Keys("Letters", {"l", "u", "n", "a", "7", "Enter"}) << "until-active Canvas/Empezar 10\n"
          << "wait 0.5\n"
          << "expect-text Canvas/Nombre \"Rosa\"\n"
          << "quit\n";
    auto result = RunOnline(run, steps.str(), server.base());
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output.find("luna7"), std::string::npos) << "no password reaches the log";
    auto file = engine::Files::Read((dir / "data" / "userDataCache_0801199077777.db").string());
    ASSERT_TRUE(file) << "the learner's file is kept on the tablet";
    EXPECT_NE(file->find("Rosa"), std::string::npos);
}

// A learner whose file on this tablet is damaged is never signed in over it: tovra-backend is not
// even asked, the file stays byte for byte, the sign-in says in words what happened, and an adult
// finds the file marked in the diagnostics panel of the start screen.
TEST(SignInFlow, OnlineADamagedFileOnTheTabletIsLeftAsItIsAndTheLearnerIsToldWhy) {
    e2e::RunFolder run("signin-damaged");
    const fs::path& dir = run.path();
    testsupport::RecordingBackend server((dir / "backend.db").string());
    UserData u("0801199066666");
    u.first_name = "Rosa";
    u.password = "luna7";
    auto answer = server.service->Register({{"user_json", engine::Json::ToJson(UserDataContainer(u))}});
    ASSERT_NE(answer.find("\"s\":200"), std::string::npos) << answer;
    e2e::MarkStartTourSeen(dir / "data");
    // Cut off in the middle of its lessons, as a full disk or a crash leaves a file.
    const std::string damaged = R"({"user_json":{"first_name":"Rosa","lessons_played":[{"lesson_id":1,"top)";
    const fs::path file = dir / "data" / "userDataCache_0801199066666.db";
    ASSERT_TRUE(engine::Files::WriteAtomic(file.string(), damaged));

    std::ostringstream steps;
    steps << "wait 3\n" // the start-up check finds the backend
          << "click Canvas/YaTengoCuenta\n"
          << "until-active Canvas/Identidad 10\n"
          << "wait 0.5\n"
          << "click Canvas/Identidad\n"
          << "wait 0.4\n"
          << Keys("Numbers", {"0", "8", "0", "1", "1", "9", "9", "0", "6", "6", "6", "6", "6", "Enter"})
          << "until-active Canvas/AvisoArchivo 10\n"
          << "wait 1\n"
          << "expect-text Canvas/AvisoArchivo \"Tu información en esta tableta está dañada. Pide ayuda a un "
             "adulto: puede revisarla en «Sincronización», en la pantalla de inicio.\"\n"
          << "shot " << run.Shot("damaged.png") << "\n"
          << "click Canvas/Volver\n"
          << "until-active Canvas/Registrarme 10\n"
          << "wait 0.5\n"
          << "click Canvas/SyncCorner\n"
          << "wait 2\n"
          << "shot " << run.Shot("panel.png") << "\n"
          << "quit\n";
    auto result = RunOnline(run, steps.str(), server.base());
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(server.To("/user/session").empty()) << "nothing is asked for a learner the tablet has";
    EXPECT_EQ(engine::Files::Read(file.string()), damaged) << "the file is left as it is";
    EXPECT_NE(result.output.find("userDataCache_****.db cannot be read"), std::string::npos) << result.output;
    // The password step never appears: the notice stands where it would be.
    const engine::Texture shot = run.Load("damaged.png");
    EXPECT_GT(Count(shot, 190, 210, 1090, 320, Color32{0xc0, 0x39, 0x2b, 255}), 500);
    // The panel lists it among the files waiting, marked as damaged.
    const engine::Texture panel = run.Load("panel.png");
    int ink = 0;
    for (int y = 270; y < 455; ++y)
        for (int x = 225; x < 615; ++x)
            ink += panel.GetPixel(x, y).r < 120;
    EXPECT_GT(ink, 100);
}
