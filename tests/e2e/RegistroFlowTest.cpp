// A new user registered from the start screen, step by step on the app's own keyboard, the date
// wheels, the suggestions and the synthetic camera: the user's file on the device holds what was
// typed, the welcome greets them, and the next pass takes them to tovra-backend. Nothing that says
// who the user is reaches the app's log.
#include "TovraProcess.h"
#include "support/LoopbackBackend.h"
#include "userdata/UserData.h"

#include "engine/core/Json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string Keys(const std::string& panel, const std::vector<std::string>& keys) {
    std::ostringstream s;
    for (const auto& k : keys)
        s << "click Canvas/Keyboard/" << panel << "/Key_" << k << "\n";
    return s.str();
}

// Continue unlocks when the step's narration ends; the next step then fades in.
std::string Continue(double narrationLeft, const std::string& nextScreen) {
    std::ostringstream s;
    s << "wait " << narrationLeft << "\n"
      << "click Canvas/HUD/Continuar\n"
      << "until-active Canvas/" << nextScreen << " 5\n"
      << "wait 0.3\n";
    return s.str();
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(RegistroFlow, ANewUserTypedStepByStepIsSavedOnTheDeviceAndGoesOnToTheWelcome) {
    fs::path dir;
    {
        std::string pattern = (fs::temp_directory_path() / "tovra-registro-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
    }
    // TOVRA_REGISTRO_SHOTS keeps a picture of every step in a folder of one's choice.
    const char* keep = std::getenv("TOVRA_REGISTRO_SHOTS");
    fs::path shots = keep ? fs::path(keep) : dir;
    fs::create_directories(shots);
    auto shot = [&](const std::string& name) { return "shot " + (shots / (name + ".png")).string() + "\n"; };
    const fs::path data = dir / "data";
    e2e::MarkStartTourSeen(data);
    testsupport::RealBackend server((dir / "backend.db").string());
    ASSERT_GT(server.port, 0);

    std::ofstream(dir / "script.txt")
        << "wait 0.5\n"
        << "click Canvas/Registrarme\n"
        << "until-active Canvas/Identidad 10\n"
        << "click Canvas/Identidad/Campo\n"
        << "wait 0.3\n"
        << Keys("Numbers", {"0", "8", "0", "1", "1", "9", "9", "0", "1", "2", "3", "4", "5", "Enter"})
        << "wait 0.3\n"
        << "expect-text Canvas/Identidad/Campo/Text \"0801-1990-12345\"\n"
        << shot("01_identidad") << Continue(7.5, "Nombres") << "click Canvas/Nombres/Campo\n"
        << "wait 0.3\n"
        << Keys("Letters", {"Shift", "a", "n", "a", "Space", "Shift", "m", "a", "r", "i", "a"})
        << shot("02_nombres") << Keys("Letters", {"Enter"}) << "wait 0.3\n"
        << "expect-text Canvas/Nombres/Campo/Text \"Ana Maria\"\n"
        << Continue(2.5, "Apellidos") << "click Canvas/Apellidos/Campo\n"
        << "wait 0.3\n"
        << Keys("Letters", {"Shift", "l", "o", "p", "e", "z", "Enter"}) << "wait 0.3\n"
        << "expect-text Canvas/Apellidos/Campo/Text \"Lopez\"\n"
        << shot("03_apellidos")
        << Continue(2.5, "Fecha")
        // Nothing stored yet: the day wheel shows 31; dragging it two items up turns it by two.
        << "drag Canvas/Fecha/Dias/Items/Item_31 Canvas/Fecha/Dias/Items/Item_2\n"
        << "wait 2\n"
        << "click Canvas/Fecha/Listo\n"
        << shot("04_fecha") << Continue(5, "Genero") << "click Canvas/Genero/Mujer\n"
        << shot("05_genero") << Continue(4, "Municipio") << "click Canvas/Municipio/Campo\n"
        << "wait 0.3\n"
        << Keys("Letters", {"s", "a", "n", "Space", "j", "e", "r"})
        << "expect-text Canvas/Municipio/Sugerencias/Suggestion(Clone)/Label \"San Jerónimo\"\n"
        << shot("06_municipio") << "click Canvas/Municipio/Sugerencias/Suggestion(Clone)\n"
        << Keys("Letters", {"Enter"}) << "wait 0.3\n"
        << "expect-text Canvas/Municipio/Campo/Text \"San Jerónimo\"\n"
        << Continue(5, "Telefono") << "click Canvas/Telefono/Campo\n"
        << "wait 0.3\n"
        << Keys("Numbers", {"9", "8", "7", "6", "5", "4", "3", "2", "Enter"}) << "wait 0.3\n"
        << "expect-text Canvas/Telefono/Campo/Text \"98765432\"\n"
        << shot("07_telefono") << Continue(2.5, "Contrasena") << "click Canvas/Contrasena/Primera\n"
        << "wait 0.3\n"
        << Keys("Letters", {"c", "l", "a", "v", "e", "2", "0", "2", "6", "Enter"}) << "wait 0.3\n"
        << "click Canvas/Contrasena/Repetir\n"
        << "wait 0.3\n"
        // A repeat that does not match keeps continue locked.
        << Keys("Letters", {"c", "l", "a", "v", "e", "2", "0", "2", "5", "Enter"}) << "wait 6\n"
        << "click Canvas/HUD/Continuar\n"
        << "wait 1\n"
        << "expect-text Canvas/Contrasena/Encabezado \"Tu contraseña\"\n"
        << "click Canvas/Contrasena/Repetir\n"
        << "wait 0.3\n"
        << Keys("Letters", {"Backspace", "6"}) << shot("08_contrasena") << Keys("Letters", {"Enter"})
        << "wait 0.3\n"
        << Continue(1, "Foto") << "wait 1\n"
        << "click Canvas/Foto/TomarFoto\n"
        << "wait 1.5\n"
        << shot("09_foto_cuenta") << "wait 3.5\n"
        << shot("10_foto") << Continue(3.5, "Avatar") << "click Canvas/Avatar/Cerdita\n"
        << "click Canvas/Avatar/Color0_3\n"
        << "click Canvas/Avatar/Color4_8\n"
        << "click Canvas/Avatar/Color4_6\n"
        << "click Canvas/Avatar/Marco1\n"
        << "wait 0.3\n"
        << shot("11_avatar") << Continue(8, "Final") << "wait 0.5\n"
        << "expect-text Canvas/Final/Nombre \"Ana Maria\"\n"
        << shot("12_final")
        // The welcome greets the new user by name.
        << "until-active Canvas/Empezar 15\n"
        << "wait 0.5\n"
        << "expect-text Canvas/Nombre \"Ana Maria\"\n"
        // She chose "Mujer": the welcome greets her as such.
        << "until-active Canvas/Saludo/Bienvenida 1\n"
        << shot("13_bienvenida")
        // The save of the new user started a pass: its answer arrives in real time.
        << "wait 3\n"
        << "quit\n";
    auto run = e2e::RunTovra(
        {"--headless", "--data-dir", data.string(), "--script", (dir / "script.txt").string()},
        dir / "output.txt", 150,
        {"TOVRA_WEBCAM=synthetic", "TOVRA_DEVELOPMENT_HOST=" + server.base(),
         "TOVRA_APP_TOKEN=" + testsupport::kAppToken, "TOVRA_CONNECTIVITY_URL=" + server.base() + "/"});
    ASSERT_EQ(run.status, 0) << run.output;

    // The user's file, named after the identity number.
    const fs::path file = data / "userDataCache_0801199012345.db";
    ASSERT_TRUE(fs::exists(file)) << run.output;
    UserDataContainer saved;
    ASSERT_TRUE(engine::Json::FromJsonOverwrite(ReadAll(file), saved));
    const UserData& u = saved.user_json;
    EXPECT_EQ(u.id_code, "0801199012345");
    EXPECT_EQ(u.first_name, "Ana Maria");
    EXPECT_EQ(u.last_name, "Lopez");
    EXPECT_EQ(u.gender, "f");
    EXPECT_EQ(u.town, "San Jerónimo");
    EXPECT_EQ(u.phone_number, "98765432");
    // The record keeps the password as typed (the file is the device's own copy for signing in).
    EXPECT_EQ(u.password, "clave2026");
    // The day wheel was turned from 31 to 29; month and year stayed where they start.
    EXPECT_EQ(u.birthdate, "2000-12-29 00:00:00");
    EXPECT_FALSE(u.profile_pic.empty());
    // The avatar: a girl pig, red for the first thing, the last swatch touched for the fifth, the
    // second frame.
    auto avatar = nlohmann::json::parse(u.avatar_info);
    EXPECT_EQ(avatar["g"], "f");
    EXPECT_EQ(avatar["c1"], "3");
    EXPECT_EQ(avatar["c2"], "0");
    EXPECT_EQ(avatar["c5"], "6");
    EXPECT_EQ(avatar["m"], "1");
    // Who the user is never reaches the log: identity number, names, phone, birth date, and neither
    // typing of the password.
    for (const char* personal : {"0801199012345", "0801-1990-12345", "Ana Maria", "Lopez", "98765432",
                                 "29/12/2000", "2000-12-29", "clave2026", "clave2025"})
        EXPECT_EQ(run.output.find(personal), std::string::npos) << personal << " is in the log";

    // The pass took the user to tovra-backend, and the town id the app sent is the one the
    // backend lists for the municipality picked.
    EXPECT_FALSE(u.modified_at.empty()) << "accepted by the backend";
    auto stored = nlohmann::json::parse(
        server.service->SignIn({{"ps", "0801199012345"}, {"password", "clave2026"}}, "127.0.0.1"));
    ASSERT_EQ(stored["s"], 100) << stored.dump();
    const std::string townId = stored["user_data"]["town_id"];
    EXPECT_EQ(townId, u.town_id);
    std::string listed;
    const auto lookup = nlohmann::json::parse(server.service->LookupTowns());
    for (const auto& town : lookup["towns"])
        if (town["town_id"] == townId) listed = town["town"];
    EXPECT_EQ(listed, "San Jerónimo") << "town id " << townId;

    // The welcome was reached through the loader.
    EXPECT_NE(ReadAll(data / "storedsettings.json").find("\"SceneToLoad\":\"03 Menu Principal\""),
              std::string::npos);
    fs::remove_all(dir);
}
