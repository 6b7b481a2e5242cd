// The cash machine lesson "04 Cajero" as a learner lives it: signed in, from the module menu's tile
// to its closing screen. The card goes in; a PIN too short is refused, then four digits are typed
// (shown as stars, and kept nowhere); an amount the machine cannot pay is refused and says why, then
// the amount asked for is paid out bill by bill and dragged into the wallet; the card and the receipt
// are taken; the safety questions get a wrong answer first; the quiz keeps its score. Online, the
// lesson reaches tovra-backend processed, and the menu's tile shows "Finalizado".
#include "LessonPlay.h"
#include "SqliteBackendStore.h"

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/JsonValue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;
using namespace e2e::lesson;
using engine::Color32;

namespace {

const std::string kIdCode = "0801198811111";
const std::string kPassword = "tortilla8";
// The PIN the learner makes up; it must never be written anywhere.
const std::string kPin = "2580";
const Color32 kRefusalRed{0xe7, 0x6f, 0x51, 255};
const Color32 kPraiseGreen{0x2a, 0x9d, 0x8f, 255};
// Where the cash machine's screens show their bands of words, right of the machine.
constexpr int kBand[] = {660, 590, 1210, 640};

std::string Keypad(int topic, const std::string& keys) {
    std::ostringstream s;
    for (char k : keys)
        s << "click Canvas/Tema" << topic << "/Contenido/Cajero/Teclado/Tecla" << k << "\n";
    return s.str();
}

} // namespace

TEST(LessonCajero, PlayedFromTheMenuToItsEndItIsSavedSentAndMarkedFinished) {
    e2e::RunFolder run("cajero");
    const fs::path& dir = run.path();
    testsupport::RealBackend server((dir / "backend.db").string());
    ASSERT_GT(server.port, 0);
    auto answer = server.service->Register(
        {{"user_json", engine::Json::ToJson(UserDataContainer(Learner(kIdCode, kPassword)))}});
    ASSERT_NE(answer.find("\"s\":200"), std::string::npos) << answer;
    e2e::MarkStartTourSeen(dir / "data");
    auto shot = [&](const std::string& name) { return "shot " + run.Shot(name) + "\n"; };
    const std::string c = "Canvas/Tema";
    const std::string atm3 = c + "3/Contenido/Cajero/", atm4 = c + "4/Contenido/Cajero/";

    std::ostringstream s;
    s << SignInToTheMenu(kIdCode, kPassword) << shot("00_menu.png") << "click Canvas/Lecciones/Cajero\n"
      << "until-active Canvas/Tema1 15\n"
      << "expect-text Canvas/HUD/BarraTitulo/Titulo \"Lección 4: Cajero\"\n"
      << "wait 3\n"
      << shot("01_tarjeta.png")
      // 1. The phone is no way into the machine; the card is.
      << "click " << c << "1/Contenido/Celular\n"
      << "wait 1\n"
      << shot("01_tarjeta_ayuda.png") << "wait 5\n"
      << "click " << c << "1/Contenido/Tarjeta\n"
      << "wait 2\n"
      << shot("01_tarjeta_elogio.png") << "wait 5\n"
      << Next(2)
      // 2. The help hand shows the drag; the card goes into the machine.
      << "wait 2\n"
      << "click Canvas/HUD/BarraTitulo/Ayuda\n"
      << "wait 2\n"
      << shot("02_meter_mano.png") << "wait 0.1\n" // a tap at once would close the help in the picture
      << "click " << c << "2/Encabezado\n"
      << "wait 0.5\n"
      << shot("02_meter.png") << "drag " << c << "2/Contenido/Tarjeta " << c << "2/Contenido/Cajero\n"
      << "wait 2\n"
      << shot("02_meter_elogio.png") << "wait 4\n"
      << Next(3)
      // 3. The help hand types under the covering hand. Two digits are too few: emptied, with the
      // help; four are shown as stars and praised.
      << "wait 2\n"
      << "click Canvas/HUD/BarraTitulo/Ayuda\n"
      << "wait 2\n"
      << shot("03_pin_mano.png") << "wait 1\n"
      << shot("03_pin_mano_2.png") << "wait 0.1\n" // a tap at once would close the help in the picture
      << "click " << c << "3/Encabezado\n"
      << "wait 0.5\n"
      << Keypad(3, kPin.substr(0, 2)) << "expect-text " << atm3 << "Pantalla/Clave \"**\"\n"
      << "click " << atm3 << "Teclado/Aceptar\n"
      << "wait 1.5\n"
      << "expect-text " << atm3 << "Pantalla/Clave \"\"\n"
      << shot("03_pin_corto.png") << "wait 5\n"
      << Keypad(3, kPin) << "expect-text " << atm3 << "Pantalla/Clave \"****\"\n"
      << shot("03_pin.png") << "click " << atm3 << "Teclado/Aceptar\n"
      << "wait 2\n"
      << shot("03_pin_elogio.png") << "wait 5\n"
      << Next(4)
      // 4. 150 is no multiple of 20: refused, with the reason. 400 the machine pays, but the story
      // asks for 800. 800: three bills come out, one by one, and go into the wallet.
      << "wait 2\n"
      << shot("04_monto.png") << Keypad(4, "150") << "expect-text " << atm4 << "Pantalla/Monto 150\n"
      << "click " << atm4 << "Teclado/Aceptar\n"
      << "wait 1.5\n"
      << "expect-text " << atm4 << "Pantalla/Monto \"\"\n"
      << shot("04_monto_rechazo.png") << "wait 11\n"
      << Keypad(4, "400") << "click " << atm4 << "Teclado/Aceptar\n"
      << "wait 1.5\n"
      << "expect-text " << atm4 << "Pantalla/Monto \"\"\n"
      << shot("04_monto_otro.png") << "wait 7\n"
      << Keypad(4, "800") << "click " << atm4 << "Teclado/Aceptar\n"
      << "wait 0.8\n"
      << shot("04_billetes_salen.png") << "wait 2\n"
      << "expect-log paid out 3 bills\n"
      << shot("04_billetes.png");
    for (const char* bill : {"100", "200", "500"})
        s << "drag " << atm4 << "Ranura/Billete" << bill << "(Clone) " << c << "4/Contenido/Cartera\n"
          << "wait 1\n";
    s << "wait 1\n"
      << shot("04_cartera.png") << "wait 5\n"
      << Next(5)
      // 5. The card and the receipt into the wallet.
      << "wait 2\n"
      << shot("05_tarjeta_recibo.png") << "drag " << c << "5/Contenido/Tarjeta " << c
      << "5/Contenido/Cartera\n"
      << "wait 5\n"
      << "drag " << c << "5/Contenido/Recibo " << c << "5/Contenido/Cartera\n"
      << "wait 2\n"
      << shot("05_tarjeta_recibo_elogio.png") << "wait 5\n"
      << Next(6)
      // 6. Someone watches: going on is wrong, cancelling and leaving is right.
      << "click " << c << "6/Contenido/Seguir\n"
      << "wait 7\n"
      << "click " << c << "6/Contenido/CancelarEIrse\n"
      << "wait 2\n"
      << shot("06_mira.png") << "wait 6\n"
      << Next(7)
      // 7. A stuck card: not the stranger's help, the bank.
      << "click " << c << "7/Contenido/AceptarAyuda\n"
      << "wait 1\n"
      << shot("07_trabada_ayuda.png") << "wait 6\n"
      << "click " << c << "7/Contenido/LlamarAlBanco\n"
      << "wait 2\n"
      << shot("07_trabada.png") << "wait 6\n"
      << Next(8)
      // 8. The quiz: three right answers and one wrong.
      << "until-active " << c << "8/Contenido/Pregunta1 15\n"
      << "wait 4\n"
      << shot("08_repaso.png") << Quiz(8, {"Si", "No", "Si", "Si"}, 3, 1) << shot("08_repaso_puntaje.png")
      << "wait 4\n"
      << Next(9)
      // 9. What was learned; continue ends the lesson.
      << "wait 38\n"
      << shot("09_cierre.png") << "click Canvas/HUD/Continuar\n"
      << "until-active Canvas/Lecciones 15\n"
      << "until-active Canvas/Lecciones/Cajero/Finalizado 5\n"
      << "wait 4\n" // the lesson goes to the backend
      << shot("10_menu_finalizado.png") << "quit\n";

    auto result = PlayOnline(dir, run.Script(s.str()), server);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output.find("[Error]"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find(kPassword), std::string::npos) << "no password reaches the log";
    EXPECT_EQ(result.output.find(kPin), std::string::npos) << "no PIN reaches the log";

    // What the learner saw: the refusals in red beside the machine, the praise in green.
    auto band = [&](const std::string& picture, Color32 colour) {
        return Count(run.Load(picture), kBand[0], kBand[1], kBand[2], kBand[3], colour);
    };
    EXPECT_GT(band("03_pin_corto.png", kRefusalRed), 10000);
    EXPECT_GT(band("03_pin_elogio.png", kPraiseGreen), 10000);
    EXPECT_GT(band("04_monto_rechazo.png", kRefusalRed), 10000);
    EXPECT_GT(band("04_monto_otro.png", kRefusalRed), 10000);
    EXPECT_GT(band("04_cartera.png", kPraiseGreen), 10000);
    EXPECT_LT(band("04_monto.png", kRefusalRed) + band("04_monto.png", kPraiseGreen), 100)
        << "no band before the learner did anything";
    // The help hand shows the drag and the keys, and a tap takes it away.
    for (const char* shown : {"02_meter_mano.png", "03_pin_mano.png", "03_pin_mano_2.png"})
        EXPECT_GT(e2e::HandSkinPixels(run.Load(shown), 0, 90, 1280, 800), 500) << shown;
    for (const char* gone : {"02_meter.png", "03_pin_corto.png"})
        EXPECT_LT(e2e::HandSkinPixels(run.Load(gone), 0, 90, 1280, 800), 100) << gone;

    // The learner's file: a topic per screen with dates and play times, the answers, accepted; the
    // PIN only as how many digits it had.
    auto text = engine::Files::Read((dir / "data" / ("userDataCache_" + kIdCode + ".db")).string());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find(kPin), std::string::npos) << "the PIN is kept nowhere in the learner's file";
    auto doc = engine::JsonValue::Parse(*text);
    ASSERT_TRUE(doc);
    Topics topics = LessonTopics((*doc)["user_json"], 4);
    ASSERT_TRUE(topics.lesson) << *text;
    EXPECT_FALSE((*topics.lesson)["processed_at"].AsString().empty()) << "the backend accepted the lesson";
    ASSERT_EQ(topics.byId.size(), 9u) << *text;
    ExpectEveryTopicPlayedAndAccepted(topics);
    EXPECT_EQ(Answers(*topics.byId[1])["respuesta"], "tarjeta");
    EXPECT_EQ(Answers(*topics.byId[2])["Tarjeta"], "cajero");
    EXPECT_EQ(Answers(*topics.byId[2])["help_button"], "1");
    EXPECT_EQ(Answers(*topics.byId[3])["pin_cifras"], "4");
    EXPECT_EQ(Answers(*topics.byId[3])["help_button"], "1");
    EXPECT_EQ(Answers(*topics.byId[4])["monto"], "800");
    EXPECT_EQ(Answers(*topics.byId[5])["Tarjeta"], "cartera");
    EXPECT_EQ(Answers(*topics.byId[5])["Recibo"], "cartera");
    EXPECT_EQ(Answers(*topics.byId[6])["respuesta"], "cancelar_e_irse");
    EXPECT_EQ(Answers(*topics.byId[7])["respuesta"], "llamar_al_banco");
    auto quiz8 = Answers(*topics.byId[8]);
    EXPECT_EQ(quiz8["bien_1"], "1");
    EXPECT_EQ(quiz8["pregunta_3"], "sí");
    EXPECT_EQ(quiz8["bien_3"], "0");

    // On tovra-backend: the lesson with its nine topics, processed, and no PIN there either.
    backend::SqliteBackendStore store((dir / "backend.db").string());
    auto user = store.FindUserByIdCode(kIdCode);
    ASSERT_TRUE(user);
    int sessions = 0;
    for (const auto& lesson : store.LessonsOfUser(std::stoll(user->record.userId))) {
        if (lesson.lessonId != 4) continue;
        ++sessions;
        EXPECT_FALSE(lesson.processedAt.empty());
        EXPECT_EQ(lesson.topicPlayed.size(), 9u);
        for (const auto& topic : lesson.topicPlayed) {
            EXPECT_EQ(topic.extraInfo.find(kPin), std::string::npos);
            if (topic.lessonTopicId == 3) {
                EXPECT_EQ(Answers(topic.extraInfo)["pin_cifras"], "4");
            }
        }
    }
    EXPECT_EQ(sessions, 1);
}
