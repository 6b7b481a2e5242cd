// Every screen leads somewhere: each tile of the module menu opens its scene, and that scene's exit
// brings the learner back to the menu; a registration left half-way returns to the start screen
// and leaves nothing of the learner on the tablet.
#include "LessonPlay.h"
#include "RunFolder.h"
#include "TovraProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Offline and silent: no backend, no sound card.
const std::vector<std::string> kEnv{"TOVRA_DEVELOPMENT_HOST=http://127.0.0.1:9",
                                    "TOVRA_CONNECTIVITY_URL=http://127.0.0.1:9/", "TOVRA_AUDIO=none",
                                    "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};

struct Tile {
    const char* tile;   // below the menu's canvas
    const char* marker; // an object only the opened scene has
    const char* exit;   // its exit button
    const char* yes;    // the answer that leaves, when the exit asks
};

// The menu's own objects, to know it is back.
constexpr const char* kMenuMarker = "Canvas/Juegos/Plaza";
constexpr const char* kSharedExit = "Canvas/Salida/Salir";
constexpr const char* kSharedYes = "Canvas/Salida/PanelSalir/Caja/Si";
constexpr const char* kHudExit = "Canvas/HUD/BarraTitulo/Salir";

// What each tile opens today; a tile given another scene needs its row here changed.
const Tile kTiles[] = {
    {"Lecciones/Ahorro", "Canvas/Tema1", kHudExit, "Canvas/HUD/PanelSalir/Caja/Si"},
    {"Lecciones/Presupuesto", "Canvas/Tema1", kHudExit, "Canvas/HUD/PanelSalir/Caja/Si"},
    {"Lecciones/Bono", "Canvas/Tema1", kHudExit, "Canvas/HUD/PanelSalir/Caja/Si"},
    {"Lecciones/Cajero", "Canvas/Tema1", kHudExit, "Canvas/HUD/PanelSalir/Caja/Si"},
    {"Lecciones/SaludFinanciera", "Canvas/Tema1", kHudExit, "Canvas/HUD/PanelSalir/Caja/Si"},
    {"Juegos/Plaza", "MinigameManager", kHudExit, kSharedYes},
    {"Juegos/Decisiones", "Arbol", kHudExit, kSharedYes},
    {"Juegos/Historias", kSharedExit, kSharedExit, kSharedYes},
    {"Juegos/Casco", kSharedExit, kSharedExit, kSharedYes},
    {"Juegos/Semaforo", kSharedExit, kSharedExit, kSharedYes},
    {"Juegos/Laberinto", kSharedExit, kSharedExit, kSharedYes},
};

} // namespace

TEST(WayBack, EveryTileOfTheModuleMenuOpensItsSceneAndItsExitComesBackToTheMenu) {
    e2e::RunFolder folder("wayback");
    // The lessons need a learner: one signed in from the tablet's own file.
    const fs::path data = folder.path() / "data";
    e2e::MarkStartTourSeen(data);
    e2e::lesson::WriteLearnerFile(data, e2e::lesson::Learner("0801198833333", "maiz25"));
    std::ostringstream script;
    script << e2e::lesson::SignInToTheMenu("0801198833333", "maiz25") << "until-active " << kMenuMarker
           << " 10\n";
    for (const Tile& t : kTiles) {
        std::string name = fs::path(t.tile).filename().string();
        script << "click Canvas/" << t.tile << "\n"
               << "until-active " << t.marker << " 15\n"
               << "wait 1\n"
               << "shot " << folder.Shot(name + "_1.png") << "\n"
               << "click " << t.exit << "\n";
        if (t.yes)
            script << "until-active " << t.yes << " 2\n"
                   << "shot " << folder.Shot(name + "_2_asks.png") << "\n"
                   << "click " << t.yes << "\n";
        script << "until-active " << kMenuMarker << " 15\n"
               << "wait 0.5\n";
    }
    script << "quit\n";
    auto run =
        e2e::RunTovra({"--headless", "--data-dir", data.string(), "--script", folder.Script(script.str())},
                      folder.path() / "output.txt", 240, kEnv);
    ASSERT_EQ(run.status, 0) << "a tile or its way back failed (the script line is named below):\n"
                             << run.output;
    EXPECT_EQ(run.output.find("[Error]"), std::string::npos) << run.output;
}

// The module menu with nobody signed in (opened on its own): the lessons do not open, since their
// progress would belong to no one; the games do; a notice's "Entrar" leads to the start screen.
TEST(WayBack, WithNobodySignedInTheLessonsWaitForALearnerAndEntrarLeadsToTheStartScreen) {
    e2e::RunFolder folder("wayback_nobody");
    const fs::path data = folder.path() / "data";
    e2e::MarkStartTourSeen(data);
    std::ostringstream script;
    script << "until-active " << kMenuMarker << " 10\n"
           << "until-active Canvas/SinCuenta 1\n"
           << "wait 0.5\n"
           << "shot " << folder.Shot("1_nobody.png") << "\n"
           << "click Canvas/Lecciones/Ahorro\n"
           << "wait 4\n"
           << "until-active Canvas/SinCuenta 1\n"
           << "click Canvas/Juegos/Casco\n"
           << "until-active " << kSharedExit << " 15\n"
           << "click " << kSharedExit << "\n"
           << "until-active " << kSharedYes << " 2\n"
           << "click " << kSharedYes << "\n"
           << "until-active Canvas/SinCuenta 15\n"
           << "click Canvas/SinCuenta/Entrar\n"
           << "until-active Canvas/YaTengoCuenta 15\n"
           << "quit\n";
    auto run = e2e::RunTovra({"--headless", "--data-dir", data.string(), "--scene", "00 Menu Principal",
                              "--script", folder.Script(script.str())},
                             folder.path() / "output.txt", 120, kEnv);
    ASSERT_EQ(run.status, 0) << run.output;
    for (auto& f : fs::directory_iterator(data))
        EXPECT_EQ(f.path().filename().string().find("userDataCache_"), std::string::npos) << f.path();
}

TEST(WayBack, RegistrationLeftHalfWayAsksThenReturnsToTheStartScreenAndStoresNothing) {
    e2e::RunFolder folder("wayback_registro");
    const fs::path data = folder.path() / "data";
    e2e::MarkStartTourSeen(data);
    std::ostringstream script;
    script << "wait 0.5\n"
           << "click Canvas/Registrarme\n"
           << "until-active Canvas/Identidad 10\n"
           << "click Canvas/Identidad/Campo\n"
           << "wait 0.3\n";
    for (const char* k : {"0", "8", "0", "1", "1", "9", "9", "0", "1", "2", "3", "4", "5", "Enter"})
        script << "click Canvas/Keyboard/Numbers/Key_" << k << "\n";
    script << "wait 7.5\n"
           << "click Canvas/HUD/Continuar\n"
           << "until-active Canvas/Nombres 5\n"
           << "wait 0.5\n"
           // Asked, and answered no: the step is as it was.
           << "click Canvas/HUD/BarraTitulo/Salir\n"
           << "until-active Canvas/Salida/PanelSalir/Caja/No 2\n"
           << "shot " << folder.Shot("1_asks.png") << "\n"
           << "click Canvas/Salida/PanelSalir/Caja/No\n"
           << "wait 0.5\n"
           << "until-active Canvas/Nombres 1\n"
           // Asked again, and left.
           << "click Canvas/HUD/BarraTitulo/Salir\n"
           << "until-active Canvas/Salida/PanelSalir/Caja/Si 2\n"
           << "click Canvas/Salida/PanelSalir/Caja/Si\n"
           << "until-active Canvas/YaTengoCuenta 10\n"
           << "wait 0.5\n"
           << "shot " << folder.Shot("2_start.png")
           << "\n"
           // A new registration starts empty.
           << "click Canvas/Registrarme\n"
           << "until-active Canvas/Identidad 10\n"
           << "wait 0.5\n"
           << "expect-text Canvas/Identidad/Campo/Text \"\"\n"
           << "quit\n";
    auto run =
        e2e::RunTovra({"--headless", "--data-dir", data.string(), "--script", folder.Script(script.str())},
                      folder.path() / "output.txt", 120, kEnv);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[Error]"), std::string::npos) << run.output;
    for (auto& f : fs::directory_iterator(data))
        EXPECT_EQ(f.path().filename().string().find("userDataCache_"), std::string::npos)
            << "a half-made learner was stored: " << f.path();
    std::ifstream cache(data / "cache.txt");
    std::stringstream cached;
    cached << cache.rdbuf();
    EXPECT_EQ(cached.str().find("0801199012345"), std::string::npos) << cached.str();
}
