// The start scene's first-run tour as a new user meets it: the HUD's buttons lit in turn over the
// shaded start screen, the consent and information panels, then the two choices; a second run of the
// app on the same tablet goes straight to the choices.
#include "RunFolder.h"
#include "TovraProcess.h"
#include "engine/core/Files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using e2e::Near;
using engine::Color32;

namespace {

constexpr int kTolerance = 12;

const Color32 kRegisterBlue{0x2f, 0x80, 0xed, 255};
const Color32 kPage{0xf4, 0xef, 0xe6, 255};
const Color32 kBubble{0xff, 0xf8, 0xe1, 255}; // near the page: compared closely
const Color32 kWhiteCard{0xff, 0xff, 0xff, 255};
// What the consent and information panels stand on: a screen of their own, not the start screen
// shaded; and the HUD's repeat button as it looks when it answers (its disabled grey is 0x9aa5b1).
const Color32 kPanelBackdrop{0xe9, 0xe2, 0xd6, 255};
const Color32 kHudButton{0x26, 0x46, 0x53, 255};
// Inside the "Registrarme" button clear of its label, the middle of the title bar, the exit and the
// help bubbles and the panels' card.
constexpr int kChoiceX = 220, kChoiceY = 440, kBarX = 300, kBarY = 45, kBubbleX = 1100, kBubbleY = 190;
constexpr int kExitBubbleX = 60, kExitBubbleY = 190;
constexpr int kCardX = 300, kCardY = 180;
// Beside the cards, where the start screen's title and choices would show through; inside Repetir.
constexpr int kBesideX = 120, kBesideY = 200, kRepeatX = 1120, kRepeatY = 22;
constexpr int kContinueX = 1200, kContinueY = 710;

struct StartRun : e2e::RunFolder {
    StartRun() : e2e::RunFolder("starttour") { fs::create_directories(path() / "data"); }
    e2e::TovraRun Run(const std::string& script) const {
        // A closed port: the run stays offline and touches no backend.
        return e2e::RunTovra(
            {"--headless", "--data-dir", (path() / "data").string(), "--script", Script(script)},
            path() / "output.txt", 90,
            {"TOVRA_DEVELOPMENT_HOST=http://127.0.0.1:9", "TOVRA_CONNECTIVITY_URL=http://127.0.0.1:9/",
             "TOVRA_AUDIO=none", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    }
};

} // namespace

TEST(StartTour, TheFirstRunPlaysTheTourToTheConsentAndTheNextRunSkipsIt) {
    StartRun r;
    // Each button is lit for its spoken explanation, Salir first: the tour takes about 27.5 s.
    auto first = r.Run("wait 1.2\n"
                       "shot " +
                       r.Shot("1_exit.png") +
                       "\n"
                       "wait 6.8\n"
                       "shot " +
                       r.Shot("2_help.png") +
                       "\n"
                       // The tour's own continue does nothing until every button was shown.
                       "click Canvas/PrimerUso/HUDGuia/Continuar\n"
                       "wait 21\n"
                       "shot " +
                       r.Shot("3_tour_end.png") +
                       "\n"
                       "click Canvas/PrimerUso/HUDGuia/Continuar\n"
                       "until-active Canvas/PrimerUso/HabeasData 2\n"
                       "wait 1\n"
                       "shot " +
                       r.Shot("4_consent.png") +
                       "\n"
                       "click Canvas/PrimerUso/HUD/Continuar\n"
                       "until-active Canvas/PrimerUso/Informacion 2\n"
                       "wait 1\n"
                       "shot " +
                       r.Shot("5_info.png") +
                       "\n"
                       "click Canvas/PrimerUso/Informacion/Tarjeta/Empezar\n"
                       "wait 0.5\n"
                       "shot " +
                       r.Shot("6_start.png") +
                       "\n"
                       // Then the start screen says what to do.
                       "until-active Canvas/Voz 1\n");
    ASSERT_EQ(first.status, 0) << first.output;

    // The exit button lit with its bubble, over the shaded start screen under the tour's HUD; then the
    // help button with its own.
    auto exit = r.Load("1_exit.png");
    EXPECT_TRUE(Near(exit.GetPixel(kExitBubbleX, kExitBubbleY), kBubble, 3));
    EXPECT_FALSE(Near(exit.GetPixel(kBarX, kBarY), kPage, kTolerance)) << "the HUD's bar is up";
    EXPECT_FALSE(Near(exit.GetPixel(kChoiceX, kChoiceY), kRegisterBlue, kTolerance))
        << "the choices are shaded";
    auto help = r.Load("2_help.png");
    EXPECT_TRUE(Near(help.GetPixel(kBubbleX, kBubbleY), kBubble, 3));
    EXPECT_FALSE(Near(help.GetPixel(kExitBubbleX, kExitBubbleY), kBubble, 3));

    // The early press changed nothing: the tour ran on to its end, its bubbles gone.
    auto end = r.Load("3_tour_end.png");
    EXPECT_FALSE(Near(end.GetPixel(kBubbleX, kBubbleY), kBubble, 3));
    EXPECT_FALSE(Near(end.GetPixel(kCardX, kCardY), kWhiteCard, kTolerance)) << "no consent yet";
    EXPECT_TRUE(Near(end.GetPixel(kChoiceX, kChoiceY), kRegisterBlue, kTolerance)) << "the shade is lifted";

    for (const char* shot : {"4_consent.png", "5_info.png"}) {
        auto panel = r.Load(shot);
        EXPECT_TRUE(Near(panel.GetPixel(kCardX, kCardY), kWhiteCard, kTolerance)) << shot;
        EXPECT_TRUE(Near(panel.GetPixel(kBesideX, kBesideY), kPanelBackdrop, 3))
            << shot << ": nothing behind shows";
        EXPECT_TRUE(Near(panel.GetPixel(kRepeatX, kRepeatY), kHudButton, kTolerance))
            << shot << ": not greyed";
    }
    // On the information, whose own button ends the tour, the HUD's Continuar has gone.
    EXPECT_TRUE(Near(r.Load("5_info.png").GetPixel(kContinueX, kContinueY), kPanelBackdrop, 3));

    // The tour gone, the start screen is as the app always shows it.
    auto start = r.Load("6_start.png");
    EXPECT_TRUE(Near(start.GetPixel(kChoiceX, kChoiceY), kRegisterBlue, kTolerance));
    EXPECT_TRUE(Near(start.GetPixel(kBarX, kBarY), kPage, kTolerance));
    auto stored = engine::Files::Read((r.path() / "data" / "storedsettings.json").string());
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->find("\"TourInicioVisto\":\"1\""), std::string::npos) << *stored;

    // The second run: no tour, and the start screen's buttons answer at once.
    auto second = r.Run("wait 0.5\n"
                        "until-active Canvas/Voz 1\n"
                        "shot " +
                        r.Shot("7_second.png") +
                        "\n"
                        "click Canvas/SyncCorner\n"
                        "until-active Canvas/DiagnosticsPanel 2\n");
    ASSERT_EQ(second.status, 0) << second.output;
    auto again = r.Load("7_second.png");
    EXPECT_TRUE(Near(again.GetPixel(kChoiceX, kChoiceY), kRegisterBlue, kTolerance));
    EXPECT_TRUE(Near(again.GetPixel(kBarX, kBarY), kPage, kTolerance));
}

// The learner who does not agree is back on the start screen with nothing stored: the tour comes
// again on the next run, and "Registrarme" asks for the consent before registration.
TEST(StartTour, DecliningTheConsentStoresNothingAndRegisteringAsksAgain) {
    StartRun r;
    auto run = r.Run("wait 28\n"
                     "click Canvas/PrimerUso/HUDGuia/Continuar\n"
                     "until-active Canvas/PrimerUso/HabeasData 2\n"
                     "wait 1\n"
                     "click Canvas/PrimerUso/HabeasData/Tarjeta/NoAcepto\n"
                     "wait 0.5\n"
                     "shot " +
                     r.Shot("1_declined.png") +
                     "\n"
                     "until-active Canvas/Voz 1\n"
                     "click Canvas/RegistrarmeConsentimiento\n"
                     "until-active Canvas/PrimerUso/HabeasData 2\n"
                     "wait 1\n"
                     "shot " +
                     r.Shot("2_asked_again.png") +
                     "\n"
                     "click Canvas/PrimerUso/HUD/Continuar\n"
                     "until-active Canvas/PrimerUso/Informacion 2\n"
                     "wait 1\n"
                     "click Canvas/PrimerUso/Informacion/Tarjeta/Empezar\n"
                     "until-active Canvas/Registrarme 1\n");
    ASSERT_EQ(run.status, 0) << run.output;
    auto declined = r.Load("1_declined.png");
    EXPECT_TRUE(Near(declined.GetPixel(kChoiceX, kChoiceY), kRegisterBlue, kTolerance)) << "the start screen";
    EXPECT_FALSE(Near(declined.GetPixel(kCardX, kCardY), kWhiteCard, kTolerance)) << "the consent is gone";
    EXPECT_TRUE(Near(r.Load("2_asked_again.png").GetPixel(kCardX, kCardY), kWhiteCard, kTolerance));
    // Agreed the second time: now it is remembered.
    auto stored = engine::Files::Read((r.path() / "data" / "storedsettings.json").string());
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->find("\"TourInicioVisto\":\"1\""), std::string::npos) << *stored;

    // Declined and left: nothing is stored, so the next run shows the tour again.
    StartRun again;
    auto left = again.Run("wait 28\n"
                          "click Canvas/PrimerUso/HUDGuia/Continuar\n"
                          "until-active Canvas/PrimerUso/HabeasData 2\n"
                          "wait 1\n"
                          "click Canvas/PrimerUso/HabeasData/Tarjeta/NoAcepto\n"
                          "wait 0.5\n");
    ASSERT_EQ(left.status, 0) << left.output;
    auto nothing = engine::Files::Read((again.path() / "data" / "storedsettings.json").string());
    EXPECT_TRUE(!nothing || nothing->find("TourInicioVisto") == std::string::npos) << *nothing;
    for (auto& f : fs::directory_iterator(again.path() / "data"))
        EXPECT_EQ(f.path().filename().string().find("userDataCache_"), std::string::npos) << f.path();

    // The HUD's Salir leaves the same way, from the consent or from the information after it: the
    // tour is only over at "¡Empecemos!".
    for (const char* panel : {"HabeasData", "Informacion"}) {
        StartRun out;
        std::string script = "wait 28\n"
                             "click Canvas/PrimerUso/HUDGuia/Continuar\n"
                             "until-active Canvas/PrimerUso/HabeasData 2\n"
                             "wait 1\n";
        if (std::string(panel) == "Informacion")
            script += "click Canvas/PrimerUso/HUD/Continuar\n"
                      "until-active Canvas/PrimerUso/Informacion 2\n"
                      "wait 1\n";
        script += "click Canvas/PrimerUso/HUD/BarraTitulo/Salir\n"
                  "until-active Canvas/Voz 1\n"
                  "until-active Canvas/RegistrarmeConsentimiento 1\n";
        auto exited = out.Run(script);
        ASSERT_EQ(exited.status, 0) << panel << "\n" << exited.output;
        auto kept = engine::Files::Read((out.path() / "data" / "storedsettings.json").string());
        EXPECT_TRUE(!kept || kept->find("TourInicioVisto") == std::string::npos) << panel << ": " << *kept;
    }
}
