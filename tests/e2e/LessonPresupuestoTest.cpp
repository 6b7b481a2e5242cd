// The family budget lesson "02 Presupuesto" as a learner lives it: signed in, from the module menu's
// tile to its closing screen. The month's income and expenses typed on the keypad (a wrong amount
// on the way) and added up, the budget answered "Sobran" for a good month and "Faltan" for June,
// the wants cut, money put aside, the emergency fund, the video, the quiz; back in the menu the
// lesson is "Finalizado". Online, the lesson reaches tovra-backend and the learner's file shows it
// accepted, with the typed budget among its answers.
#include "LessonPlay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;
using namespace e2e::lesson;

namespace {

const std::string kIdCode = "0703199022222";
const std::string kPassword = "baleada7";

} // namespace

TEST(LessonPresupuesto, PlayedFromTheMenuToItsEndItIsSavedSentAndMarkedFinished) {
    e2e::RunFolder run("presupuesto");
    const fs::path& dir = run.path();
    testsupport::RealBackend server((dir / "backend.db").string());
    ASSERT_NO_FATAL_FAILURE(RegisterLearner(server, dir / "data", kIdCode, kPassword));
    auto shot = [&](const std::string& name) { return "shot " + run.Shot(name) + "\n"; };
    const std::string c = "Canvas/Tema";

    std::ostringstream s;
    s << SignInToTheMenu(kIdCode, kPassword) << "click Canvas/Lecciones/Presupuesto\n"
      << "until-active Canvas/Tema1 15\n"
      << "expect-text Canvas/HUD/BarraTitulo/Titulo \"Lección 2: Presupuesto\"\n"
      << "wait 3\n"
      << shot("01_familia.png")
      // 1. Spending it all is no plan; the notebook is.
      << "click " << c << "1/Contenido/GastarTodo\n"
      << "wait 6\n"
      << "click " << c << "1/Contenido/UnPlan\n"
      << "wait 2\n"
      << shot("01_familia_elogio.png") << "wait 5\n"
      << Next(2)
      // 2. The month's income: a wrong amount is emptied with the help, then the three and their sum.
      << TypeInto(c + "2/Contenido/Monto1", "450") << "wait 6\n"
      << "expect-text " << c << "2/Contenido/Monto1/Valor \"\"\n"
      << TypeInto(c + "2/Contenido/Monto1", "4500") << "click " << c << "2/Contenido/Monto2\n"
      << "wait 0.6\n"
      << Keys("Numbers", {"3", "0", "0", "0"}) << shot("02_entra_teclado.png") << Keys("Numbers", {"Enter"})
      << "wait 1\n"
      << TypeInto(c + "2/Contenido/Monto3", "2500") << "wait 2\n"
      << "expect-text " << c << "2/Contenido/Suma \"" << Money("10,000.00") << "\"\n"
      << shot("02_entra.png") << "wait 5\n"
      << Next(3);
    // 3. The month's expenses.
    const char* expenses[] = {"5500", "700", "1300", "1000"};
    for (int i = 0; i < 4; ++i)
        s << TypeInto(c + "3/Contenido/Monto" + std::to_string(i + 1), expenses[i]);
    s << "wait 2\n"
      << "expect-text " << c << "3/Contenido/Suma \"" << Money("8,500.00") << "\"\n"
      << shot("03_sale.png") << "wait 5\n"
      << Next(4)
      // 4. A good month: what is left over.
      << "expect-text " << c << "4/Contenido/MontoEntra \"" << Money("10,000.00") << "\"\n"
      << "expect-text " << c << "4/Contenido/MontoSale \"" << Money("8,500.00") << "\"\n"
      << "wait 4\n"
      << shot("04_alcanza.png") << "click " << c << "4/Contenido/BotonRestar\n"
      << "wait 3\n"
      << "expect-text " << c << "4/Contenido/Sobran/Monto \"" << Money("1,500.00") << "\"\n"
      << shot("04_sobran.png") << "wait 6\n"
      << Next(5);
    // 5. June: no day work.
    const char* june[] = {"4500", "0", "2500"};
    for (int i = 0; i < 3; ++i)
        s << TypeInto(c + "5/Contenido/Monto" + std::to_string(i + 1), june[i]);
    s << "wait 2\n"
      << "expect-text " << c << "5/Contenido/Suma \"" << Money("7,000.00") << "\"\n"
      << shot("05_junio.png") << "wait 4\n"
      << Next(6)
      // 6. June does not make it: what is missing.
      << "wait 4\n"
      << "click " << c << "6/Contenido/BotonRestar\n"
      << "wait 3\n"
      << "expect-text " << c << "6/Contenido/Faltan/Monto \"" << Money("1,500.00") << "\"\n"
      << shot("06_faltan.png") << "wait 8\n"
      << Next(7)
      // 7. A need does not go among the cuts; then each thing where it belongs.
      << "drag " << c << "7/Contenido/Frijoles " << c << "7/Contenido/Recorto\n"
      << "wait 1\n"
      << shot("07_recortar_ayuda.png") << "wait 5\n";
    const char* sort[][2] = {{"Frijoles", "Necesito"}, {"Refresco", "Recorto"}, {"Luz", "Necesito"},
                             {"Churros", "Recorto"},   {"Utiles", "Necesito"},  {"PolloFrito", "Recorto"}};
    for (auto& [thing, group] : sort)
        s << "drag " << c << "7/Contenido/" << thing << " " << c << "7/Contenido/" << group << "\n"
          << "wait 5\n";
    s << "wait 6\n"
      << shot("07_recortar.png") << "wait 5\n"
      << Next(8)
      // 8. Put aside 500 of a good month: 200, 200, 100.
      << "drag " << c << "8/Contenido/L200_1 " << c << "8/Contenido/Cochinito\n"
      << "wait 1\n"
      << "drag " << c << "8/Contenido/L200_2 " << c << "8/Contenido/Cochinito\n"
      << "wait 1\n"
      << "drag " << c << "8/Contenido/L100_1 " << c << "8/Contenido/Cochinito\n"
      << "wait 1\n"
      << "expect-text " << c << "8/Contenido/Total \"" << Money("500.00") << "\"\n"
      << shot("08_guardar.png") << "wait 5\n"
      << Next(9)
      // 9. The emergency fund is for medicine, not a party.
      << "click " << c << "9/Contenido/Fiesta\n"
      << "wait 6\n"
      << "click " << c << "9/Contenido/Medicina\n"
      << "wait 2\n"
      << shot("09_emergencia.png") << "wait 6\n"
      << Next(10)
      // 10. The video, to its end.
      << "wait 20\n"
      << shot("10_video.png") << "until-active " << c << "10/Contenido/FondoVideo/OtraVez 60\n"
      << "wait 2\n"
      << shot("10_video_fin.png") << "wait 5\n"
      << Next(11)
      // 11. The quiz: three right, one wrong.
      << "until-active " << c << "11/Contenido/Pregunta1 15\n"
      << "wait 4\n"
      << shot("11_repaso.png") << Quiz(11, {"Si", "Si", "Si", "No"}, 3, 1) << shot("11_repaso_puntaje.png")
      << "wait 4\n"
      << Next(12)
      // 12. What was learned; continue ends the lesson.
      << FinishTheLesson("Lecciones/Presupuesto", 36, run.Shot("12_cierre.png"),
                         run.Shot("13_menu_finalizado.png"));

    auto result = PlayOnline(dir, run.Script(s.str()), server);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output.find("[Error]"), std::string::npos) << result.output;

    // The learner's file: one topic per screen with its dates and play time, the answers, accepted.
    auto doc = LearnerFile(dir / "data", kIdCode);
    ASSERT_TRUE(doc);
    const auto& user = (*doc)["user_json"];
    Topics topics = LessonTopics(user, 2);
    ASSERT_TRUE(topics.lesson);
    EXPECT_FALSE((*topics.lesson)["processed_at"].AsString().empty()) << "the backend accepted the lesson";
    ASSERT_EQ(topics.byId.size(), 12u);
    ExpectEveryTopicPlayedAndAccepted(topics);
    EXPECT_EQ(Answers(*topics.byId[1])["respuesta"], "un_plan");
    const std::map<std::string, std::string> income{
        {"ventas", "4500"}, {"trabajo", "3000"}, {"remesa", "2500"}, {"ingresos", "10000"}};
    const std::map<std::string, std::string> expensesTyped{
        {"comida", "5500"}, {"luz", "700"}, {"bus", "1300"}, {"escuela", "1000"}, {"gastos", "8500"}};
    const std::map<std::string, std::string> juneIncome{
        {"ventas", "4500"}, {"trabajo", "0"}, {"remesa", "2500"}, {"ingresos", "7000"}};
    for (auto& [topic, typed] : {std::pair{2, income}, {3, expensesTyped}, {5, juneIncome}}) {
        auto answers = Answers(*topics.byId[topic]);
        for (auto& [key, value] : typed)
            EXPECT_EQ(answers[key], value) << "topic " << topic << ", " << key;
    }
    EXPECT_EQ(Answers(*topics.byId[4])["resultado"], "1500");
    EXPECT_EQ(Answers(*topics.byId[6])["resultado"], "-1500");
    EXPECT_EQ(Answers(*topics.byId[6])["faltante"], "1500");
    EXPECT_EQ(Answers(*topics.byId[7])["Frijoles"], "necesito");
    EXPECT_EQ(Answers(*topics.byId[7])["PolloFrito"], "recorto");
    EXPECT_EQ(Answers(*topics.byId[8])["ahorrado"], "500");
    EXPECT_EQ(Answers(*topics.byId[9])["respuesta"], "medicina");
    auto quiz11 = Answers(*topics.byId[11]);
    EXPECT_EQ(quiz11["bien_1"], "1");
    EXPECT_EQ(quiz11["bien_2"], "0");
    EXPECT_EQ(quiz11["pregunta_4"], "no");
}
