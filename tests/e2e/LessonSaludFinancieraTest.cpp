// The financial-health lesson "05 Salud financiera" as a learner lives it, on a tablet with no
// internet: signed in from the learner's file, from the module menu's tile to its closing screen.
// The self-check's answers make the report (its verdict and next step), the diploma carries the
// learner's name, photo and date, an address that is no address is refused in words and voice, and
// the report and the diploma sent to the typed address wait in the outbox. The next time the app
// starts, online, both go to that address, each as the attachment of its mail, the outbox empties,
// and the lesson reaches tovra-backend. A learner who has finished every lesson is told so on the
// welcome.
#include "LessonPlay.h"
#include "media/Diploma.h"
#include "support/LoopbackSmtp.h"
#include "userdata/DateTimeUtils.h"

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/JsonValue.h"
#include "engine/render/ImageCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;
using namespace e2e::lesson;
using namespace testsupport::mime;
using engine::Color32;

namespace {

const std::string kIdCode = "0801198811111";
const std::string kPassword = "tortilla8";
const std::string kAddress = "marta@example.org";
const std::string kReportFile = "Salud Financiera_" + kAddress + ".jpg";
const std::string kDiplomaFile = "Diploma_" + kAddress + ".jpg";
const Color32 kRefusalRed{0xe7, 0x6f, 0x51, 255};
// The welcome's green band of a finished course, under Empezar; and the strip along the bottom edge,
// which it keeps clear of.
const Color32 kCourseGreen{0x2a, 0x9d, 0x8f, 255};
constexpr int kCourseBand[] = {200, 665, 1080, 715};
constexpr int kBottomEdge[] = {0, 750, 1280, 800};
// The refusal's band, between the address and the pictures.
constexpr int kRefusalBand[] = {60, 302, 850, 358};

std::vector<std::string> Letters(const std::string& text) {
    std::vector<std::string> keys;
    for (char c : text)
        keys.emplace_back(1, c);
    return keys;
}

std::vector<std::string> Offline(int smtpPort) {
    return {"TOVRA_DEVELOPMENT_HOST=http://127.0.0.1:9",
            "TOVRA_CONNECTIVITY_URL=http://127.0.0.1:9/",
            "TOVRA_SMTP_HOST=127.0.0.1",
            "TOVRA_SMTP_PORT=" + std::to_string(smtpPort),
            "TOVRA_SMTP_SECURITY=none",
            "TOVRA_SMTP_FROM=tovra@example.org",
            "TOVRA_SMTP_TIMEOUT=5",
            "TOVRA_AUDIO=none",
            "SDL_VIDEODRIVER=dummy",
            "SDL_AUDIODRIVER=dummy"};
}

// A JPEG of the mail's attachment, decoded; an empty texture when it is none.
engine::Texture Picture(const std::string& bytes) {
    auto t = engine::ImageCodec::Decode(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return t ? *t : engine::Texture();
}

// Dark ink (the names and the headings), as the mail's JPEG blurs it.
int Ink(const engine::Texture& t, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Color32 c = t.GetPixel(x, y);
            n += c.r < 90 && c.g < 110 && c.b < 120;
        }
    return n;
}

} // namespace

TEST(LessonSaludFinanciera, PlayedOfflineItsPicturesWaitInTheOutboxAndGoToTheTypedAddressOnceOnline) {
    e2e::RunFolder run("salud");
    const fs::path& dir = run.path();
    const fs::path data = dir / "data";
    e2e::MarkStartTourSeen(data);
    WriteLearnerFile(data, Learner(kIdCode, kPassword));
    auto shot = [&](const std::string& name) { return "shot " + run.Shot(name) + "\n"; };
    const std::string c = "Canvas/Tema";
    const std::string report = c + "3/Contenido/Reporte/", diploma = c + "5/Contenido/Diploma/Papel/";
    const std::string mail = c + "6/Contenido/";

    std::ostringstream s;
    s << SignInToTheMenu(kIdCode, kPassword) << shot("00_menu.png")
      << "click Canvas/Lecciones/SaludFinanciera\n"
      << "until-active Canvas/Tema1 15\n"
      << "expect-text Canvas/HUD/BarraTitulo/Titulo \"Lección 5: Salud financiera\"\n"
      << "wait 3\n"
      << shot("01_don_ramon.png")
      // 1. A loan did not save him; the money he kept for emergencies did.
      << "click " << c << "1/Contenido/UnPrestamo\n"
      << "wait 1\n"
      << shot("01_don_ramon_ayuda.png") << "wait 6\n"
      << "click " << c << "1/Contenido/DineroGuardado\n"
      << "wait 2\n"
      << shot("01_don_ramon_elogio.png") << "wait 5\n"
      << Next(2)
      // 2. The self-check: saving sometimes, a budget, no emergency money, debts under control.
      << "until-active " << c << "2/Contenido/Habito1 30\n"
      << "wait 3\n"
      << shot("02_autoevaluacion.png") << "click " << c << "2/Contenido/Habito1/Respuestas/AVeces\n"
      << "wait 1\n"
      << shot("02_autoevaluacion_dice.png");
    const char* answers[] = {"Si", "No", "Si"};
    for (int n = 2; n <= 4; ++n)
        s << "until-active " << c << "2/Contenido/Habito" << n << " 10\n"
          << "wait 3\n"
          << "click " << c << "2/Contenido/Habito" << n << "/Respuestas/" << answers[n - 2] << "\n"
          << "wait 1\n";
    s << "wait 12\n"
      << shot("02_autoevaluacion_elogio.png") << "wait 2\n"
      << Next(3)
      // 3. The report: a total of 5 goes a good way; debts and budget are fine, saving half way, and
      // no emergency fund yet: that is the next step.
      << "until-active " << report << "Veredicto2 5\n"
      << "until-active " << report << "Habito1/RespuestaAVeces 2\n"
      << "until-active " << report << "Habito3/RespuestaNo 2\n"
      << "until-active " << report << "Siguiente/Paso4 2\n"
      << "expect-text " << report
      << "Siguiente/Paso4 \"Tu próximo paso: Junta poco a poco, para emergencias, lo que gastas en un "
      << "mes.\"\n"
      << "expect-text " << report << "Encabezado/Nombre \"Marta Rivera\"\n"
      << "wait 32\n"
      << shot("03_reporte.png") << "click " << report << "Habito3/RespuestaNo\n"
      << "wait 4\n"
      << Next(4)
      // 4. The quiz, one answer wrong.
      << Quiz(4, {"Si", "Si", "Si"}, 2, 1) << shot("04_repaso.png") << "wait 6\n"
      << Next(5)
      // 5. The diploma: the learner's name and today's date; touching the name.
      << "expect-text " << diploma << "NombreCaja/Nombre \"Marta Rivera\"\n"
      << "expect-text " << diploma << "Fecha \"" << Diploma::DateText(DateTime::Now()) << "\"\n"
      << "wait 12\n"
      << shot("05_diploma.png") << "click " << diploma << "NombreCaja\n"
      << "wait 2\n"
      << shot("05_diploma_elogio.png") << "wait 5\n"
      << Next(6)
      // 6. An address without its domain's dot is refused and said so; with it, both pictures go
      // to the outbox.
      << "wait 14\n"
      << shot("06_correo.png") << "click " << mail << "Correo\n"
      << "until-active Canvas/Keyboard/Letters 5\n"
      << "wait 0.5\n"
      << Keys("Letters", Letters("marta@example")) << shot("06_correo_teclado.png") << "click " << mail
      << "Enviar\n"
      << "wait 1\n"
      << shot("06_correo_rechazo.png")
      << "expect-log The e-mail was not sent: The e-mail address has no valid domain after \"@\".\n"
      << "wait 6\n"
      << "click " << mail << "Correo\n"
      << "wait 0.6\n"
      << Keys("Letters", Letters(".org")) << "expect-text " << mail << "Correo/Text \"" << kAddress << "\"\n"
      << "click " << mail << "Enviar\n"
      << "wait 2\n"
      << shot("06_correo_enviado.png") << "wait 8\n"
      << "expect-log occurred when sending mail [Tu diploma de Tovra]\n"
      << Next(7)
      // 7. Congratulated by name; continue ends the lesson.
      << "expect-text " << c << "7/Contenido/Nombre \"Marta Rivera\"\n"
      << FinishTheLesson("Lecciones/SaludFinanciera", 30, run.Shot("07_felicidades.png"),
                         run.Shot("08_menu_finalizado.png"));

    // Offline: nothing listens where the mail would go (the discard port).
    auto offline = e2e::RunTovra({"--headless", "--data-dir", data.string(), "--script", run.Script(s.str())},
                                 dir / "output.txt", 300, Offline(9));
    ASSERT_EQ(offline.status, 0) << offline.output;
    EXPECT_EQ(offline.output.find(kPassword), std::string::npos) << "no password reaches the log";

    // Told on screen in words: the refusal's red band, which the accepted address took away.
    EXPECT_GT(Count(run.Load("06_correo_rechazo.png"), kRefusalBand[0], kRefusalBand[1], kRefusalBand[2],
                    kRefusalBand[3], kRefusalRed),
              8000);
    EXPECT_LT(Count(run.Load("06_correo_enviado.png"), kRefusalBand[0], kRefusalBand[1], kRefusalBand[2],
                    kRefusalBand[3], kRefusalRed),
              500);
    // Not every lesson is finished: the welcome says nothing of a finished course.
    EXPECT_LT(Count(run.Load("00_menu.png"), kCourseBand[0], kCourseBand[1], kCourseBand[2], kCourseBand[3],
                    kCourseGreen),
              500);

    // Both pictures wait in the outbox; the learner's file has every screen's answers.
    EXPECT_TRUE(fs::exists(data / kReportFile));
    EXPECT_TRUE(fs::exists(data / kDiplomaFile));
    auto doc = LearnerFile(data, kIdCode);
    ASSERT_TRUE(doc);
    Topics topics = LessonTopics((*doc)["user_json"], 5);
    ASSERT_TRUE(topics.lesson);
    ASSERT_EQ(topics.byId.size(), 7u);
    EXPECT_TRUE((*topics.lesson)["processed_at"].AsString().empty()) << "offline, not sent yet";
    EXPECT_EQ(Answers(*topics.byId[1])["respuesta"], "dinero_guardado");
    auto check = Answers(*topics.byId[2]);
    EXPECT_EQ(check["ahorro"], "a_veces");
    EXPECT_EQ(check["ahorro_puntos"], "1");
    EXPECT_EQ(check["presupuesto"], "si");
    EXPECT_EQ(check["emergencias"], "no");
    EXPECT_EQ(check["emergencias_puntos"], "0");
    EXPECT_EQ(check["deudas_puntos"], "2");
    EXPECT_EQ(Answers(*topics.byId[4])["bien_2"], "0");
    EXPECT_EQ(Answers(*topics.byId[5])["nombre_tocado"], "1");
    EXPECT_EQ(Answers(*topics.byId[6])["correo"], "enviado");
    EXPECT_EQ(Answers(*topics.byId[6]).count(kAddress), 0u);

    // The next start, online: the outbox goes to the typed address and the lesson to the backend.
    testsupport::RealBackend server((dir / "backend.db").string());
    RegisterLearner(server, data, kIdCode, kPassword);
    testsupport::LoopbackSmtp smtp;
    auto env = Offline(smtp.port);
    env[0] = "TOVRA_DEVELOPMENT_HOST=" + server.base();
    env[1] = "TOVRA_CONNECTIVITY_URL=" + server.base() + "/";
    env.push_back("TOVRA_APP_TOKEN=" + std::string(testsupport::kAppToken));
    auto online = e2e::RunTovra({"--headless", "--data-dir", data.string(), "--run-for", "20"},
                                dir / "output_online.txt", 120, env);
    ASSERT_EQ(online.status, 0) << online.output;

    auto mails = smtp.Mails();
    ASSERT_EQ(mails.size(), 2u) << online.output;
    std::map<std::string, engine::Texture> pictures;
    for (const auto& m : mails) {
        EXPECT_EQ(m.rcptTo, std::vector<std::string>{"<" + kAddress + ">"});
        auto parts = Parts(Parse(m.data));
        ASSERT_EQ(parts.size(), 2u) << "the words and the picture";
        const std::string disposition = parts[1].headers["Content-Disposition"];
        const std::string subject = DecodeWords(Parse(m.data).headers["Subject"]);
        engine::Texture picture = Picture(Decode(parts[1].body));
        if (disposition.find(kDiplomaFile) != std::string::npos) {
            EXPECT_EQ(subject, "Tu diploma de Tovra");
            pictures["diploma"] = picture;
        } else if (disposition.find(kReportFile) != std::string::npos) {
            EXPECT_EQ(subject, "Tu reporte de salud financiera");
            pictures["reporte"] = picture;
        }
    }
    ASSERT_EQ(pictures.size(), 2u) << "the report and the diploma";
    for (auto& [name, picture] : pictures) {
        SCOPED_TRACE(name);
        EXPECT_EQ(picture.Width(), 1000);
        EXPECT_EQ(picture.Height(), 625);
        // Kept to look at beside the screens.
        auto png = engine::ImageCodec::EncodePNG(picture);
        engine::Files::WriteAtomic(run.Shot("09_correo_" + name + ".png"),
                                   std::string(png.begin(), png.end()));
    }
    // The diploma's name line carries the learner's name (its heading is ink too, the line is not
    // without it); the report's title band is dark and its verdict below it.
    const engine::Texture& d = pictures["diploma"];
    EXPECT_GT(Ink(d, 360, 200, 940, 330), 2000) << "the name on the diploma";
    EXPECT_GT(Ink(pictures["reporte"], 40, 20, 960, 80), 20000) << "the report's title band";
    EXPECT_FALSE(fs::exists(data / kReportFile));
    EXPECT_FALSE(fs::exists(data / kDiplomaFile));

    auto after = LearnerFile(data, kIdCode);
    ASSERT_TRUE(after);
    Topics sent = LessonTopics((*after)["user_json"], 5);
    ASSERT_TRUE(sent.lesson);
    EXPECT_FALSE((*sent.lesson)["processed_at"].AsString().empty()) << "the backend accepted the lesson";
    ExpectEveryTopicPlayedAndAccepted(sent);
}

TEST(LessonSaludFinanciera, TheWelcomeTellsALearnerWhoFinishedEveryLesson) {
    e2e::RunFolder run("salud-curso");
    const fs::path data = run.path() / "data";
    e2e::MarkStartTourSeen(data);
    // Each lesson with its closing screen reached, whichever lessons the course has.
    UserData learner = Learner(kIdCode, kPassword);
    auto progress =
        engine::Files::Read(std::string(TOVRA_SOURCE_DIR) + "/content/resources/TovraProgress.json");
    ASSERT_TRUE(progress);
    auto milestones = engine::JsonValue::Parse(*progress);
    ASSERT_TRUE(milestones);
    for (const auto& m : (*milestones)["settings"]["milestones"].AsArray()) {
        Lesson lesson(static_cast<int>(m["lessonID"].AsInt()));
        const int last = m["lastTopicID"].IsNull() ? 1 : static_cast<int>(m["lastTopicID"].AsInt());
        lesson.topic_played.push_back(std::make_shared<LessonTopic>(last));
        learner.lessons_played.push_back(lesson);
    }
    WriteLearnerFile(data, learner);
    std::ostringstream s;
    s << "wait 1\n"
      << "click Canvas/YaTengoCuenta\n"
      << "until-active Canvas/Identidad 10\n"
      << "wait 0.5\n"
      << "click Canvas/Identidad\n"
      << "wait 0.4\n"
      << Keys("Numbers", Letters(kIdCode)) << Keys("Numbers", {"Enter"})
      << "until-active Canvas/Clave/ClaveCampo 10\n"
      << "wait 0.3\n"
      << "click Canvas/Clave/ClaveCampo\n"
      << "wait 0.4\n"
      << Keys("Letters", Letters(kPassword)) << Keys("Letters", {"Enter"})
      << "until-active Canvas/Empezar 10\n"
      << "until-active Canvas/CursoTerminado 2\n"
      << "expect-text Canvas/CursoTerminado/Texto \"¡Felicidades! Terminaste las cinco lecciones.\"\n"
      // Said once the welcome has been said.
      << "until-active Canvas/CursoTerminado/Voz 20\n"
      << "wait 1\n"
      << "shot " << run.Shot("bienvenida_curso.png") << "\n"
      << "quit\n";
    auto result = e2e::RunTovra({"--headless", "--data-dir", data.string(), "--script", run.Script(s.str())},
                                run.path() / "output.txt", 120, Offline(9));
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_GT(Count(run.Load("bienvenida_curso.png"), kCourseBand[0], kCourseBand[1], kCourseBand[2],
                    kCourseBand[3], kCourseGreen),
              20000);
    EXPECT_LT(Count(run.Load("bienvenida_curso.png"), kBottomEdge[0], kBottomEdge[1], kBottomEdge[2],
                    kBottomEdge[3], kCourseGreen),
              100);
}
