// The data demo scene played by the tovra program itself: a goal chosen by a press, then the summary
// built from the user's data alone (money, a masked key, the chosen goal and its toggle), then the
// goal changed and the summary shown again.
#include "TovraProcess.h"
#include "core/TovraSettings.h"
#include "engine/render/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using engine::Color32;

namespace {

bool Near(Color32 a, Color32 b, int tolerance = 10) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

const Color32 kBackground{0x20, 0x32, 0x3f, 255};
const Color32 kStudies{0x9b, 0x51, 0xe0, 255};
const Color32 kHouse{0xe6, 0x7e, 0x22, 255};
const Color32 kCheck{0x27, 0xae, 0x60, 255};
// Screen points: the goal card, and the check box of each toggle (bike, studies, house).
constexpr int kGoal[] = {640, 360};
constexpr int kChecks[][2] = {{220, 542}, {520, 542}, {820, 542}};

} // namespace

TEST(DataDemo, TheSummaryShowsStoredAnswersAndFollowsTheChosenGoal) {
    fs::path dir;
    {
        std::string pattern = (fs::temp_directory_path() / "tovra-data-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
    }
    // TOVRA_DATA_DEMO_SHOTS keeps the pictures in a folder of one's choice, to look at them.
    const char* keep = std::getenv("TOVRA_DATA_DEMO_SHOTS");
    fs::path shots = keep ? fs::path(keep) : dir;
    fs::create_directories(shots);
    auto shot = [&](const char* name) { return (shots / name).string(); };

    // The program reads amounts in the device culture and writes them in the settings' culture.
    setenv("LANG", "en_US.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_NUMERIC");
    TovraSettings settings;
    settings.cultureInfo = "es-HN";
    TovraSettings::cultureBuilt = false;
    const std::string money = settings.FormatAsMoney("1500");
    ASSERT_NE(money, "1500");

    std::ofstream(dir / "script.txt") << "wait 0.3\n"
                                      << "shot " << shot("1_choice.png") << "\n"
                                      << "click Canvas/Eleccion/Estudios\n"
                                      << "wait 0.3\n"
                                      << "expect-text Canvas/Resumen/Ahorro " << money << "\n"
                                      << "expect-text Canvas/Resumen/Clave ******\n"
                                      << "expect-text Canvas/Resumen/Elegida ¡Ya elegiste tu meta!\n"
                                      << "shot " << shot("2_studies.png") << "\n"
                                      << "click Canvas/Resumen/Cambiar\n"
                                      << "wait 0.2\n"
                                      << "click Canvas/Eleccion/Casa\n"
                                      << "wait 0.3\n"
                                      << "shot " << shot("3_house.png") << "\n"
                                      << "quit\n";
    auto run = e2e::RunTovra({"--headless", "--data-dir", (dir / "data").string(), "--scene", "Data Demo",
                              "--script", (dir / "script.txt").string()},
                             dir / "output.txt", 60, {"LANG=en_US.UTF-8", "LC_ALL=", "LC_NUMERIC="});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[Error]"), std::string::npos) << run.output;

    auto load = [&](const char* name) {
        auto t = engine::ImageCodec::LoadFile(shot(name));
        EXPECT_TRUE(t) << name;
        return t ? *t : engine::Texture();
    };
    auto at = [](const engine::Texture& t, const int* p) { return t.GetPixel(p[0], p[1]); };
    auto checked = [&](const engine::Texture& t) {
        std::string s;
        for (const auto& p : kChecks)
            s += Near(at(t, p), kCheck) ? '1' : '0';
        return s;
    };

    auto choice = load("1_choice.png");
    EXPECT_EQ(checked(choice), "000") << "no summary before a choice";

    auto studies = load("2_studies.png");
    EXPECT_TRUE(Near(at(studies, kGoal), kStudies));
    EXPECT_EQ(checked(studies), "010");

    auto house = load("3_house.png");
    EXPECT_TRUE(Near(at(house, kGoal), kHouse)) << "shown again, the summary follows the new choice";
    EXPECT_EQ(checked(house), "001");
    EXPECT_FALSE(Near(at(house, kGoal), kBackground));
}
