// The saving lesson "01 Ahorro" as a learner lives it: signed in, from the module menu's tile to its
// closing screen, with a wrong answer here and there, and back in the menu marked "Finalizado". Online,
// the lesson reaches tovra-backend and the learner's file shows it accepted. Left half-way, the exit
// asks, saves what was done and the lesson is not marked.
#include "LessonPlay.h"
#include "RunFolder.h"
#include "TovraProcess.h"
#include "support/LoopbackBackend.h"

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/JsonValue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;
using engine::Color32;
using namespace e2e::lesson;

namespace {

const std::string kIdCode = "0801198811111";
const std::string kPassword = "tortilla8";
const std::string kL200 = Money("200.00");

// The "Finalizado" mark on the menu's first tile (the saving lesson).
constexpr int kTile[] = {70, 318, 240, 350};
const Color32 kFinishedGreen{0x27, 0xae, 0x60, 255};

} // namespace

TEST(LessonAhorro, PlayedFromTheMenuToItsEndItIsSavedSentAndMarkedFinished) {
    e2e::RunFolder run("ahorro");
    const fs::path& dir = run.path();
    testsupport::RealBackend server((dir / "backend.db").string());
    ASSERT_NO_FATAL_FAILURE(RegisterLearner(server, dir / "data", kIdCode, kPassword));
    auto shot = [&](const std::string& name) { return "shot " + run.Shot(name) + "\n"; };
    const std::string c = "Canvas/Tema";

    std::ostringstream s;
    s << SignInToTheMenu(kIdCode, kPassword) << shot("00_menu.png") << "click Canvas/Lecciones/Ahorro\n"
      << "until-active Canvas/Tema1 15\n"
      << "expect-text Canvas/HUD/BarraTitulo/Titulo \"Lección 1: Ahorro\"\n"
      << "wait 3\n"
      << shot("01_dona_rosa.png")
      // 1. A wrong picture gets its cross and the help; the right one its tick and the praise.
      << "click " << c << "1/Contenido/Televisor\n"
      << "wait 1\n"
      << shot("01_dona_rosa_ayuda.png") << "wait 5\n"
      << "click " << c << "1/Contenido/Zapatos\n"
      << "wait 2\n"
      << shot("01_dona_rosa_elogio.png") << "wait 5\n"
      << Next(2)
      // 2. Repeat says it again (the screen begins anew); then "No".
      << "click Canvas/HUD/BarraTitulo/Repetir\n"
      << "until-active " << c << "2 5\n"
      << "wait 2\n"
      << "click " << c << "2/Contenido/No\n"
      << "wait 2\n"
      << shot("02_ahorrar.png") << "wait 6\n"
      << Next(3)
      // 3. The help hand shows the drag; a tap closes it. Then a wrong drop and the six right ones.
      << "wait 2\n"
      << "click Canvas/HUD/BarraTitulo/Ayuda\n"
      << "wait 2\n"
      << shot("03_necesito_mano.png") << "wait 0.1\n" // a tap at once would close the help in the picture
      << "click " << c << "3/Encabezado\n"
      << "wait 0.5\n"
      << "drag " << c << "3/Contenido/Frijoles " << c << "3/Contenido/Quiero\n"
      << "wait 1\n"
      << shot("03_necesito_ayuda.png") << "wait 5\n";
    const char* sort[][2] = {{"Frijoles", "Necesito"}, {"Refresco", "Quiero"},  {"Medicina", "Necesito"},
                             {"Dulces", "Quiero"},     {"Zapatos", "Necesito"}, {"Celular", "Quiero"}};
    for (auto& [thing, group] : sort)
        s << "drag " << c << "3/Contenido/" << thing << " " << c << "3/Contenido/" << group << "\n"
          << "wait 5\n";
    s << "wait 4\n"
      << shot("03_necesito_elogio.png") << "wait 2\n"
      << Next(4)
      // 4. A wrong price is emptied with the help; the right price and time bring Calcular.
      << "click " << c << "4/Contenido/Precio\n"
      << "wait 0.6\n"
      << Keys("Numbers", {"5", "0", "0", "Enter"}) << "wait 6\n"
      << "click " << c << "4/Contenido/Precio\n"
      << "wait 0.6\n"
      << Keys("Numbers", {"6", "0", "0"}) << shot("04_calculadora_teclado.png") << Keys("Numbers", {"Enter"})
      << "wait 1\n"
      << "click " << c << "4/Contenido/Tiempo\n"
      << "wait 0.6\n"
      << Keys("Numbers", {"3", "Enter"}) << "until-active " << c << "4/Contenido/BotonCalcular 3\n"
      << "wait 3\n"
      << "click " << c << "4/Contenido/BotonCalcular\n"
      << "wait 1\n"
      << "expect-text " << c << "4/Contenido/Precio/Valor \"L\xC2\xA0"
      << "600.00\"\n"
      << "expect-text " << c << "4/Contenido/Resultado3 \"" << kL200 << "\"\n"
      << shot("04_calculadora.png") << "wait 7\n"
      << Next(5)
      // 5. The 500 is too much; 100 and five 20s make the 200 of the month.
      << "drag " << c << "5/Contenido/L500 " << c << "5/Contenido/Cochinito\n"
      << "wait 5\n"
      << "drag " << c << "5/Contenido/L100 " << c << "5/Contenido/Cochinito\n"
      << "wait 1\n";
    for (int i = 1; i <= 5; ++i)
        s << "drag " << c << "5/Contenido/L20_" << i << " " << c << "5/Contenido/Cochinito\n"
          << "wait 1\n"
          << (i == 2 ? shot("05_cochinito_llevas.png") : "");
    s << "expect-text " << c << "5/Contenido/Total \"" << kL200 << "\"\n"
      << "wait 1\n"
      << shot("05_cochinito.png") << "wait 5\n"
      << Next(6);
    // 6. Two eggs in each basket.
    for (int i = 1; i <= 6; ++i)
        s << "drag " << c << "6/Contenido/Huevo" << i << " " << c << "6/Contenido/Canasta" << (i + 1) / 2
          << "\n"
          << "wait 1\n";
    s << "wait 1\n"
      << shot("06_huevos.png") << "wait 5\n"
      << Next(7)
      // 7. Lent to a neighbour is not safe; the cooperative is.
      << "click " << c << "7/Contenido/Prestado\n"
      << "wait 6\n"
      << "click " << c << "7/Contenido/Cooperativa\n"
      << "wait 2\n"
      << shot("07_donde.png") << "wait 6\n"
      << Next(8)
      // 8. The quiz: three right answers and one wrong.
      << "until-active " << c << "8/Contenido/Pregunta1 15\n"
      << "wait 4\n"
      << shot("08_repaso.png") << Quiz(8, {"Si", "No", "Si", "Si"}, 3, 1) << shot("08_repaso_puntaje.png")
      << "wait 4\n"
      << Next(9)
      // 9. What was learned; continue ends the lesson.
      << "wait 31\n"
      << shot("09_cierre.png") << "click Canvas/HUD/Continuar\n"
      << "until-active Canvas/Lecciones 15\n"
      << "wait 4\n" // the lesson goes to the backend
      << shot("10_menu_finalizado.png") << "quit\n";

    auto result = PlayOnline(dir, run.Script(s.str()), server);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output.find("[Error]"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find(kPassword), std::string::npos) << "no password reaches the log";

    // Back in the menu, the saving lesson is marked; before it was not.
    EXPECT_LT(Count(run.Load("00_menu.png"), kTile[0], kTile[1], kTile[2], kTile[3], kFinishedGreen), 50);
    EXPECT_GT(
        Count(run.Load("10_menu_finalizado.png"), kTile[0], kTile[1], kTile[2], kTile[3], kFinishedGreen),
        1500);

    // The help hand shows the drag over the screen, and a tap takes it away.
    EXPECT_GT(e2e::HandSkinPixels(run.Load("03_necesito_mano.png"), 0, 90, 1280, 800), 500);
    EXPECT_LT(e2e::HandSkinPixels(run.Load("03_necesito_ayuda.png"), 0, 90, 1280, 800), 100);

    // The learner's file: one topic per screen with its dates and play time, the answers, accepted.
    auto text = engine::Files::Read((dir / "data" / ("userDataCache_" + kIdCode + ".db")).string());
    ASSERT_TRUE(text);
    auto doc = engine::JsonValue::Parse(*text);
    ASSERT_TRUE(doc);
    Topics topics = LessonTopics((*doc)["user_json"], 1);
    ASSERT_TRUE(topics.lesson) << *text;
    EXPECT_FALSE((*topics.lesson)["processed_at"].AsString().empty()) << "the backend accepted the lesson";
    ASSERT_EQ(topics.byId.size(), 9u) << *text;
    ExpectEveryTopicPlayedAndAccepted(topics);
    EXPECT_EQ(Answers(*topics.byId[1])["respuesta"], "zapatos");
    EXPECT_EQ(Answers(*topics.byId[2])["respuesta"], "no");
    EXPECT_EQ(Answers(*topics.byId[2])["repeat_button"], "1");
    EXPECT_EQ(Answers(*topics.byId[3])["help_button"], "1");
    EXPECT_EQ(Answers(*topics.byId[3])["Frijoles"], "necesito");
    EXPECT_EQ(Answers(*topics.byId[3])["Celular"], "quiero");
    EXPECT_EQ(Answers(*topics.byId[4])["precio"], "600");
    EXPECT_EQ(Answers(*topics.byId[4])["tiempo"], "3");
    EXPECT_EQ(Answers(*topics.byId[5])["ahorrado"], "200");
    EXPECT_EQ(Answers(*topics.byId[7])["respuesta"], "cooperativa");
    auto quiz8 = Answers(*topics.byId[8]);
    EXPECT_EQ(quiz8["pregunta_1"], "sí");
    EXPECT_EQ(quiz8["bien_2"], "1");
    EXPECT_EQ(quiz8["bien_3"], "0");
}

TEST(LessonAhorro, LeftHalfWayTheExitAsksSavesWhatWasDoneAndTheLessonIsNotMarked) {
    e2e::RunFolder run("ahorro-exit");
    const fs::path& dir = run.path();
    e2e::MarkStartTourSeen(dir / "data");
    ASSERT_TRUE(
        engine::Files::WriteAtomic((dir / "data" / ("userDataCache_" + kIdCode + ".db")).string(),
                                   engine::Json::ToJson(UserDataContainer(Learner(kIdCode, kPassword)))));
    std::ostringstream s;
    s << SignInToTheMenu(kIdCode, kPassword) << "click Canvas/Lecciones/Ahorro\n"
      << "until-active Canvas/Tema1 15\n"
      << "wait 2\n"
      << "click Canvas/HUD/BarraTitulo/Salir\n"
      << "until-active Canvas/HUD/PanelSalir/Caja 2\n"
      << "wait 0.3\n"
      << "shot " << run.Shot("salir_pregunta.png") << "\n"
      << "click Canvas/HUD/PanelSalir/Caja/No\n"
      << "wait 1\n"
      << "expect-text Canvas/Tema1/Encabezado \"Doña Rosa\"\n"
      << "click Canvas/HUD/BarraTitulo/Salir\n"
      << "until-active Canvas/HUD/PanelSalir/Caja 2\n"
      << "click Canvas/HUD/PanelSalir/Caja/Si\n"
      << "until-active Canvas/Lecciones 15\n"
      << "wait 1\n"
      << "shot " << run.Shot("menu.png") << "\n"
      << "quit\n";
    auto result = e2e::RunTovra(
        {"--headless", "--data-dir", (dir / "data").string(), "--script", run.Script(s.str())},
        dir / "output.txt", 120,
        {"TOVRA_DEVELOPMENT_HOST=http://127.0.0.1:9", "TOVRA_CONNECTIVITY_URL=http://127.0.0.1:9/",
         "TOVRA_AUDIO=none", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_LT(Count(run.Load("menu.png"), kTile[0], kTile[1], kTile[2], kTile[3], kFinishedGreen), 50);
    auto text = engine::Files::Read((dir / "data" / ("userDataCache_" + kIdCode + ".db")).string());
    ASSERT_TRUE(text);
    auto doc = engine::JsonValue::Parse(*text);
    ASSERT_TRUE(doc);
    Topics topics = LessonTopics((*doc)["user_json"], 1);
    ASSERT_EQ(topics.byId.size(), 1u) << *text;
    EXPECT_FALSE((*topics.byId[1])["begin_date"].AsString().empty());
}
