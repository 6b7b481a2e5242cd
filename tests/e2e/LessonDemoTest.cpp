// The demo lesson played by the tovra program itself: continue stays locked until the narration is
// done, then fades to the next screen; repeat, help and exit leave their marks in the learner's file.
#include "RunFolder.h"
#include "TovraProcess.h"
#include "engine/core/Files.h"
#include "engine/core/JsonValue.h"

#include <gtest/gtest.h>

#include <sstream>

using e2e::HandSkinPixels;
using e2e::Near;
using engine::Color32;

namespace {

constexpr int kTolerance = 8;

// Inside the continue and help buttons, clear of their labels.
constexpr int kContinueX = 1010, kContinueY = 745;
constexpr int kHelpX = 952, kHelpY = 28;
const Color32 kHelpUsable{0x26, 0x46, 0x53, 255};
const Color32 kLocked{0x9a, 0xa5, 0xb1, 255};
const Color32 kUsable{0xf4, 0xa2, 0x61, 255};
const Color32 kPage{0xf4, 0xef, 0xe6, 255};

const engine::JsonValue* Topic(const engine::JsonValue& user, int lesson, int topic) {
    for (const auto& l : user["lessons_played"].AsArray()) {
        if (l["lesson_id"].AsInt() != lesson) continue;
        for (const auto& t : l["topic_played"].AsArray())
            if (t["lesson_topic_id"].AsInt() == topic) return &t;
    }
    return nullptr;
}

} // namespace

TEST(LessonDemo, ContinueWaitsForTheNarrationThenFadesOnHelpShowsAndExitSavesTheTopics) {
    e2e::RunFolder folder("lessondemo");
    std::ostringstream script;
    script << "wait 0.3\n"
           << "shot " << folder.Shot("1_locked.png") << "\n"
           << "click Canvas/HUD/Continuar\n"
           << "wait 0.5\n"
           << "expect-text Canvas/Pantalla1/Encabezado \"¿Qué es ahorrar?\"\n"
           << "wait 1.6\n"
           << "shot " << folder.Shot("2_usable.png") << "\n"
           << "click Canvas/HUD/Continuar\n"
           << "wait 0.1\n"
           << "shot " << folder.Shot("3_fading.png") << "\n"
           << "until-active Canvas/Pantalla2 2\n"
           << "expect-log Aqui termino Reporte\n"
           << "expect-text Canvas/Pantalla2/Encabezado \"Tu meta de ahorro\"\n"
           << "wait 0.5\n"
           << "click Canvas/HUD/BarraTitulo/Repetir\n"
           << "wait 3\n"
           << "shot " << folder.Shot("4_second.png") << "\n"
           << "click Canvas/HUD/BarraTitulo/Ayuda\n"
           << "wait 1.5\n"
           << "shot " << folder.Shot("5_help.png") << "\n"
           << "wait 0.1\n"
           << "click Canvas/Pantalla2/Encabezado\n"
           << "wait 0.3\n"
           << "shot " << folder.Shot("6_closed.png") << "\n"
           << "click Canvas/HUD/BarraTitulo/Salir\n"
           << "expect-log Exit\n"
           << "until-active Loader 2\n"
           << "quit\n";
    auto run = e2e::RunTovra({"--headless", "--data-dir", (folder.path() / "data").string(), "--scene",
                              "Lesson Demo", "--script", folder.Script(script.str())},
                             folder.path() / "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;

    // Locked while the narration plays, usable once it is done; the page fades out on the press.
    EXPECT_TRUE(Near(folder.Load("1_locked.png").GetPixel(kContinueX, kContinueY), kLocked, kTolerance));
    EXPECT_TRUE(Near(folder.Load("2_usable.png").GetPixel(kContinueX, kContinueY), kUsable, kTolerance));
    Color32 faded = folder.Load("3_fading.png").GetPixel(640, 650);
    EXPECT_LT(faded.r, kPage.r - 60);
    EXPECT_GT(faded.r, 20);
    // The repeated second screen has had its narration again: continue is usable once more.
    auto second = folder.Load("4_second.png");
    EXPECT_TRUE(Near(second.GetPixel(640, 650), kPage, kTolerance));
    EXPECT_TRUE(Near(second.GetPixel(kContinueX, kContinueY), kUsable, kTolerance));
    // The narration's end also unlocked help: pressed, it shows the hand and locks itself until a
    // tap closes the help.
    EXPECT_TRUE(Near(second.GetPixel(kHelpX, kHelpY), kHelpUsable, kTolerance));
    auto help = folder.Load("5_help.png");
    EXPECT_GT(HandSkinPixels(help, 560, 355, 720, 520), 500);
    EXPECT_TRUE(Near(help.GetPixel(kHelpX, kHelpY), kLocked, kTolerance));
    auto closed = folder.Load("6_closed.png");
    EXPECT_EQ(HandSkinPixels(closed, 560, 355, 720, 520), 0);
    EXPECT_TRUE(Near(closed.GetPixel(kHelpX, kHelpY), kHelpUsable, kTolerance));

    // Exit saved the learner (nobody signed in: the device's anonymous user) with both topics.
    auto text = engine::Files::Read((folder.path() / "data" / "userDataCache_.db").string());
    ASSERT_TRUE(text) << run.output;
    auto doc = engine::JsonValue::Parse(*text);
    ASSERT_TRUE(doc);
    const engine::JsonValue& user = (*doc)["user_json"];
    const auto* first = Topic(user, 90, 1);
    const auto* repeated = Topic(user, 90, 2);
    ASSERT_TRUE(first && repeated) << *text;
    EXPECT_EQ((*first)["extra_info"].AsString(),
              R"({"keys":["help_button","repeat_button","audio_button"],"values":["0","0","0"]})");
    EXPECT_EQ((*repeated)["extra_info"].AsString(),
              R"({"keys":["help_button","repeat_button","audio_button"],"values":["1","1","0"]})");
    // The first screen was left about 2.4 s after it began.
    EXPECT_EQ((*first)["play_time"].AsInt(), 2);
    EXPECT_FALSE((*first)["begin_date"].AsString().empty());
    EXPECT_NE((*first)["begin_date"].AsString(), (*first)["end_date"].AsString());
}

// The last screen is also a small module menu: its review button plays the first screen again and
// brings the menu back instead of the second screen; an exit inside the review returns to it too.
TEST(LessonDemo, TheReviewButtonPlaysItsSectionAndComesBackToTheMenu) {
    e2e::RunFolder folder("lessonmenu");
    std::ostringstream script;
    script << "wait 2.4\n"
           << "click Canvas/HUD/Continuar\n"
           << "until-active Canvas/Pantalla2 2\n"
           << "wait 3.5\n"
           << "click Canvas/HUD/Continuar\n"
           << "until-active Canvas/Pantalla3 2\n"
           << "wait 0.5\n"
           << "click Canvas/Pantalla3/Repasar\n"
           << "until-active Canvas/Pantalla1 2\n"
           << "wait 2.4\n"
           << "click Canvas/HUD/Continuar\n"
           // Straight back: the second screen would wait for a press.
           << "until-active Canvas/Pantalla3 1\n"
           << "expect-text Canvas/Pantalla3/Encabezado \"¡Muy bien!\"\n"
           << "wait 0.5\n"
           << "click Canvas/Pantalla3/Repasar\n"
           << "until-active Canvas/Pantalla1 2\n"
           << "wait 0.5\n"
           << "click Canvas/HUD/BarraTitulo/Salir\n"
           << "expect-log Exit\n"
           << "until-active Canvas/Pantalla3 2\n"
           << "wait 0.5\n"
           << "shot " << folder.Shot("menu.png") << "\n";
    auto run = e2e::RunTovra({"--headless", "--data-dir", (folder.path() / "data").string(), "--scene",
                              "Lesson Demo", "--script", folder.Script(script.str())},
                             folder.path() / "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    auto menu = folder.Load("menu.png");
    // Back on the menu, clear of the fade: the page and the review button show.
    EXPECT_TRUE(Near(menu.GetPixel(640, 400), kPage, kTolerance));
    EXPECT_TRUE(Near(menu.GetPixel(430, 630), Color32{0x6a, 0x4c, 0x93, 255}, kTolerance));
}
