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
// Inside the "Registrarme" button clear of its label, the middle of the title bar, the help bubble
// and the panels' card.
constexpr int kChoiceX = 220, kChoiceY = 440, kBarX = 300, kBarY = 45, kBubbleX = 1100, kBubbleY = 190;
constexpr int kCardX = 300, kCardY = 180;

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
    auto first = r.Run("wait 1.2\n"
                       "shot " +
                       r.Shot("1_help.png") +
                       "\n"
                       // The tour's own continue does nothing until every button was shown.
                       "click Canvas/PrimerUso/HUDGuia/Continuar\n"
                       "wait 9\n"
                       "shot " +
                       r.Shot("2_tour_end.png") +
                       "\n"
                       "click Canvas/PrimerUso/HUDGuia/Continuar\n"
                       "until-active Canvas/PrimerUso/HabeasData 2\n"
                       "wait 1\n"
                       "shot " +
                       r.Shot("3_consent.png") +
                       "\n"
                       "click Canvas/PrimerUso/HUD/Continuar\n"
                       "until-active Canvas/PrimerUso/Informacion 2\n"
                       "wait 1\n"
                       "shot " +
                       r.Shot("4_info.png") +
                       "\n"
                       "click Canvas/PrimerUso/Informacion/Tarjeta/Empezar\n"
                       "wait 0.5\n"
                       "shot " +
                       r.Shot("5_start.png") + "\n");
    ASSERT_EQ(first.status, 0) << first.output;

    // The help button lit with its bubble, over the shaded start screen under the tour's HUD.
    auto help = r.Load("1_help.png");
    EXPECT_TRUE(Near(help.GetPixel(kBubbleX, kBubbleY), kBubble, 3));
    EXPECT_FALSE(Near(help.GetPixel(kBarX, kBarY), kPage, kTolerance)) << "the HUD's bar is up";
    EXPECT_FALSE(Near(help.GetPixel(kChoiceX, kChoiceY), kRegisterBlue, kTolerance))
        << "the choices are shaded";

    // The early press changed nothing: the tour ran on to its end, its bubbles gone.
    auto end = r.Load("2_tour_end.png");
    EXPECT_FALSE(Near(end.GetPixel(kBubbleX, kBubbleY), kBubble, 3));
    EXPECT_FALSE(Near(end.GetPixel(kCardX, kCardY), kWhiteCard, kTolerance)) << "no consent yet";
    EXPECT_TRUE(Near(end.GetPixel(kChoiceX, kChoiceY), kRegisterBlue, kTolerance)) << "the shade is lifted";

    EXPECT_TRUE(Near(r.Load("3_consent.png").GetPixel(kCardX, kCardY), kWhiteCard, kTolerance));
    EXPECT_TRUE(Near(r.Load("4_info.png").GetPixel(kCardX, kCardY), kWhiteCard, kTolerance));

    // The tour gone, the start screen is as the app always shows it.
    auto start = r.Load("5_start.png");
    EXPECT_TRUE(Near(start.GetPixel(kChoiceX, kChoiceY), kRegisterBlue, kTolerance));
    EXPECT_TRUE(Near(start.GetPixel(kBarX, kBarY), kPage, kTolerance));
    auto stored = engine::Files::Read((r.path() / "data" / "storedsettings.json").string());
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->find("\"TourInicioVisto\":\"1\""), std::string::npos) << *stored;

    // The second run: no tour, and the start screen's buttons answer at once.
    auto second = r.Run("wait 0.5\n"
                        "shot " +
                        r.Shot("6_second.png") +
                        "\n"
                        "click Canvas/SyncCorner\n"
                        "until-active Canvas/DiagnosticsPanel 2\n");
    ASSERT_EQ(second.status, 0) << second.output;
    auto again = r.Load("6_second.png");
    EXPECT_TRUE(Near(again.GetPixel(kChoiceX, kChoiceY), kRegisterBlue, kTolerance));
    EXPECT_TRUE(Near(again.GetPixel(kBarX, kBarY), kPage, kTolerance));
}
