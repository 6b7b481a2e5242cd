// The data demo scene played by the tovra program itself: a goal chosen by a press, then the summary
// built from the user's data alone (money, a masked key, the chosen goal and its toggle), then the
// goal changed and the summary shown again.
#include "RunFolder.h"
#include "TovraProcess.h"
#include "core/TovraSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

using e2e::Near;
using engine::Color32;

namespace {

constexpr int kTolerance = 10;

const Color32 kBackground{0x20, 0x32, 0x3f, 255};
const Color32 kStudies{0x9b, 0x51, 0xe0, 255};
const Color32 kHouse{0xe6, 0x7e, 0x22, 255};
const Color32 kCheck{0x27, 0xae, 0x60, 255};
// Screen points: the goal card, and the check box of each toggle (bike, studies, house).
constexpr int kGoal[] = {640, 360};
constexpr int kChecks[][2] = {{220, 542}, {520, 542}, {820, 542}};

} // namespace

TEST(DataDemo, TheSummaryShowsStoredAnswersAndFollowsTheChosenGoal) {
    e2e::RunFolder folder("data");

    // The program reads amounts in the device culture and writes them in the settings' culture.
    setenv("LANG", "en_US.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_NUMERIC");
    TovraSettings settings;
    settings.cultureInfo = "es-HN";
    TovraSettings::cultureBuilt = false;
    const std::string money = settings.FormatAsMoney("1500");
    ASSERT_NE(money, "1500");

    std::ostringstream script;
    script << "wait 0.3\n"
           << "shot " << folder.Shot("1_choice.png") << "\n"
           << "click Canvas/Eleccion/Estudios\n"
           << "wait 0.3\n"
           << "expect-text Canvas/Resumen/Ahorro " << money << "\n"
           << "expect-text Canvas/Resumen/Clave ******\n"
           << "expect-text Canvas/Resumen/Elegida ¡Ya elegiste tu meta!\n"
           << "shot " << folder.Shot("2_studies.png") << "\n"
           << "click Canvas/Resumen/Cambiar\n"
           << "wait 0.2\n"
           << "click Canvas/Eleccion/Casa\n"
           << "wait 0.3\n"
           << "shot " << folder.Shot("3_house.png") << "\n"
           << "quit\n";
    auto run =
        e2e::RunTovra({"--headless", "--data-dir", (folder.path() / "data").string(), "--scene", "Data Demo",
                       "--script", folder.Script(script.str())},
                      folder.path() / "output.txt", 60, {"LANG=en_US.UTF-8", "LC_ALL=", "LC_NUMERIC="});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[Error]"), std::string::npos) << run.output;

    auto at = [](const engine::Texture& t, const int* p) { return t.GetPixel(p[0], p[1]); };
    auto checked = [&](const engine::Texture& t) {
        std::string s;
        for (const auto& p : kChecks)
            s += Near(at(t, p), kCheck, kTolerance) ? '1' : '0';
        return s;
    };

    auto choice = folder.Load("1_choice.png");
    EXPECT_EQ(checked(choice), "000") << "no summary before a choice";

    auto studies = folder.Load("2_studies.png");
    EXPECT_TRUE(Near(at(studies, kGoal), kStudies, kTolerance));
    EXPECT_EQ(checked(studies), "010");

    auto house = folder.Load("3_house.png");
    EXPECT_TRUE(Near(at(house, kGoal), kHouse, kTolerance))
        << "shown again, the summary follows the new choice";
    EXPECT_EQ(checked(house), "001");
    EXPECT_FALSE(Near(at(house, kGoal), kBackground, kTolerance));
}
