// The family bonus lesson "03 Bono" as a learner lives it: signed in, from the module menu's tile to
// its closing screen. What the family commits to, sorted; doña Lupe's bonus worked out on the
// calculator (the town chosen by default says there is no bonus yet, a wrong count says its own
// amount, her family's says what she receives); a family in town, then the learner's own, which gets
// no bonus and still goes on; what to buy
// first, a part put aside, the neighbour's promise refused, where to collect it; the quiz. Online,
// the lesson reaches tovra-backend processed, with the choices and the bonus in the learner's file,
// and the menu's tile shows "Finalizado".
#include "LessonPlay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;
using namespace e2e::lesson;

namespace {

const std::string kIdCode = "1001198533333";
const std::string kPassword = "intibuca5";

} // namespace

TEST(LessonBono, PlayedFromTheMenuToItsEndItIsSavedSentAndMarkedFinished) {
    e2e::RunFolder run("bono");
    const fs::path& dir = run.path();
    testsupport::RealBackend server((dir / "backend.db").string());
    ASSERT_NO_FATAL_FAILURE(RegisterLearner(server, dir / "data", kIdCode, kPassword));
    auto shot = [&](const std::string& name) { return "shot " + run.Shot(name) + "\n"; };
    const std::string c = "Canvas/Tema";
    auto tap = [&](int topic, const std::string& what, double wait = 4) {
        std::ostringstream s;
        s << "click " << c << topic << "/Contenido/" << what << "\nwait " << wait << "\n";
        return s.str();
    };

    std::ostringstream s;
    s << SignInToTheMenu(kIdCode, kPassword) << "click Canvas/Lecciones/Bono\n"
      << "until-active Canvas/Tema1 15\n"
      << "expect-text Canvas/HUD/BarraTitulo/Titulo \"Lección 3: Bono familiar\"\n"
      << "wait 3\n"
      << shot("01_lupe.png")
      // 1. A party is not what the bonus is for; the children are.
      << tap(1, "UnaFiesta", 6) << tap(1, "LosNinos", 2) << shot("01_lupe_elogio.png") << "wait 5\n"
      << Next(2)
      // 2. Vaccines are not the school's; then each commitment where it belongs.
      << "drag " << c << "2/Contenido/Vacunas " << c << "2/Contenido/Escuela\n"
      << "wait 5\n";
    const char* commitments[][2] = {
        {"Vacunas", "Salud"}, {"Matricula", "Escuela"}, {"Control", "Salud"}, {"Clases", "Escuela"}};
    for (auto& [thing, place] : commitments)
        s << "drag " << c << "2/Contenido/" << thing << " " << c << "2/Contenido/" << place << "\n"
          << "wait 5\n";
    s << "wait 6\n"
      << shot("02_compromisos.png") << "wait 5\n"
      << Next(3)
      // 3. Doña Lupe's bonus: a count before the zone is the town's, where small children bring
      // nothing; one child of the school too few says its amount; her family says what she receives.
      << "wait 2\n"
      << tap(3, "Salud1") << "expect-text " << c << "3/Contenido/Resultado/Bono \"\"\n"
      << tap(3, "ZonaCampo", 3) << "expect-text " << c << "3/Contenido/Resultado/Bono \"" << Money("3,300.00")
      << "\"\n"
      << tap(3, "Escuela1", 3) << tap(3, "Colegio1", 3) << "expect-text " << c
      << "3/Contenido/Resultado/Bono \"" << Money("6,180.00") << "\"\n"
      << shot("03_lupe_cuenta.png") << tap(3, "Escuela2", 2) << "expect-text " << c
      << "3/Contenido/Resultado/Bono \"" << Money("6,780.00") << "\"\n"
      << shot("03_lupe_bono.png") << "wait 12\n"
      << Next(4)
      // 4. A family in town: two at the school, one in seventh grade. Begun again, the learner's own
      // family has only a small child, which brings no bonus in town: said so, and the lesson goes on.
      << "wait 2\n"
      << tap(4, "ZonaCiudad", 3) << tap(4, "Escuela2", 3) << tap(4, "Colegio1", 2) << "expect-text " << c
      << "4/Contenido/Resultado/Bono \"" << Money("5,100.00") << "\"\n"
      << shot("04_tu_familia.png") << "wait 4\n"
      << "click Canvas/HUD/BarraTitulo/Repetir\n"
      << "until-active " << c << "4 5\n"
      << "wait 2\n"
      << tap(4, "ZonaCiudad", 3) << tap(4, "Salud1", 3) << tap(4, "Escuela0", 3) << tap(4, "Colegio0", 10)
      << "expect-text " << c << "4/Contenido/Resultado/Bono \"\"\n"
      << shot("04_tu_familia_sin_bono.png") << Next(5);
    // 5. What to buy first.
    const char* plan[][2] = {{"Utiles", "Primero"},   {"Celular", "Esperar"},  {"Zapatos", "Primero"},
                             {"Refresco", "Esperar"}, {"Medicina", "Primero"}, {"Dulces", "Esperar"}};
    for (auto& [thing, group] : plan)
        s << "drag " << c << "5/Contenido/" << thing << " " << c << "5/Contenido/" << group << "\n"
          << "wait 5\n";
    s << "wait 6\n"
      << shot("05_primero.png") << "wait 4\n"
      << Next(6)
      // 6. A thousand put aside: the two 500 bills.
      << "drag " << c << "6/Contenido/L500_1 " << c << "6/Contenido/Cochinito\n"
      << "wait 1\n"
      << "drag " << c << "6/Contenido/L500_2 " << c << "6/Contenido/Cochinito\n"
      << "wait 1\n"
      << "expect-text " << c << "6/Contenido/Total \"" << Money("1,000.00") << "\"\n"
      << shot("06_guardar.png") << "wait 5\n"
      << Next(7)
      // 7. Not lent on a promise.
      << tap(7, "No", 2) << shot("07_prestar.png") << "wait 6\n"
      << Next(8)
      // 8. Not with a stranger: at the cooperative.
      << tap(8, "ConUnExtrano", 7) << tap(8, "Cooperativa", 2) << shot("08_cobrar.png") << "wait 6\n"
      << Next(9)
      // 9. The quiz: three right, one wrong.
      << "until-active " << c << "9/Contenido/Pregunta1 15\n"
      << "wait 4\n"
      << shot("09_repaso.png") << Quiz(9, {"Si", "Si", "Si", "No"}, 3, 1) << shot("09_repaso_puntaje.png")
      << "wait 4\n"
      << Next(10)
      // 10. What was learned; continue ends the lesson.
      << FinishTheLesson("Lecciones/Bono", 36, run.Shot("10_cierre.png"), run.Shot("11_menu_finalizado.png"));

    auto result = PlayOnline(dir, run.Script(s.str()), server);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output.find("[Error]"), std::string::npos) << result.output;

    // Where the bonus is written (the result card's amount): the amount, or, for a family that gets
    // none, "Sin bono" in dark letters until another answer.
    const engine::Color32 ink{0x26, 0x46, 0x53, 255}, green{0x2a, 0x9d, 0x8f, 255};
    auto bonusLine = [&](const std::string& picture, engine::Color32 colour) {
        return Count(run.Load(picture), 870, 475, 1190, 545, colour);
    };
    EXPECT_GT(bonusLine("04_tu_familia.png", green), 1000);
    EXPECT_LT(bonusLine("04_tu_familia.png", ink), 50);
    EXPECT_GT(bonusLine("04_tu_familia_sin_bono.png", ink), 1000);
    EXPECT_LT(bonusLine("04_tu_familia_sin_bono.png", green), 50);

    auto doc = LearnerFile(dir / "data", kIdCode);
    ASSERT_TRUE(doc);
    Topics topics = LessonTopics((*doc)["user_json"], 3);
    ASSERT_TRUE(topics.lesson);
    EXPECT_FALSE((*topics.lesson)["processed_at"].AsString().empty()) << "the backend accepted the lesson";
    ASSERT_EQ(topics.byId.size(), 10u);
    ExpectEveryTopicPlayedAndAccepted(topics);
    EXPECT_EQ(Answers(*topics.byId[1])["respuesta"], "los_ninos");
    EXPECT_EQ(Answers(*topics.byId[2])["Vacunas"], "salud");
    EXPECT_EQ(Answers(*topics.byId[2])["Clases"], "escuela");
    const std::map<std::string, std::string> lupe{
        {"zona", "rural"}, {"salud", "1"}, {"escuela", "2"}, {"colegio", "1"}, {"bono", "6780"}};
    const std::map<std::string, std::string> mine{
        {"zona", "urbana"}, {"salud", "1"}, {"escuela", "0"}, {"colegio", "0"}, {"bono", "0"}};
    for (auto& [topic, chosen] : {std::pair{3, lupe}, {4, mine}}) {
        auto answers = Answers(*topics.byId[topic]);
        for (auto& [key, value] : chosen)
            EXPECT_EQ(answers[key], value) << "topic " << topic << ", " << key;
    }
    EXPECT_EQ(Answers(*topics.byId[5])["Celular"], "esperar");
    EXPECT_EQ(Answers(*topics.byId[6])["ahorrado"], "1000");
    EXPECT_EQ(Answers(*topics.byId[7])["respuesta"], "no");
    EXPECT_EQ(Answers(*topics.byId[8])["respuesta"], "cooperativa");
    auto quiz = Answers(*topics.byId[9]);
    EXPECT_EQ(quiz["bien_3"], "0");
    EXPECT_EQ(quiz["pregunta_4"], "no");
}
