// The decision tree minigame played by the tovra program itself: the good advice is tapped by
// script, level by level, until the won screen shows with its confetti and the repeat button,
// which loads the game afresh through the loader.
#include "TovraProcess.h"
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

const Color32 kSky{0xcf, 0xe8, 0xe1, 255};
const Color32 kPanel{0xff, 0xf8, 0xec, 255};

} // namespace

TEST(DecisionTreeGame, TheGoodAdviceLeadsDownTheTreeToTheWonScreenAndRepeatStartsOver) {
    fs::path dir;
    {
        std::string pattern = (fs::temp_directory_path() / "tovra-decisiontree-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
    }
    // TOVRA_DECISION_TREE_SHOTS keeps the pictures in a folder of one's choice, to look at them.
    const char* keep = std::getenv("TOVRA_DECISION_TREE_SHOTS");
    fs::path shots = keep ? fs::path(keep) : dir;
    fs::create_directories(shots);
    auto shot = [&](const char* name) { return (shots / name).string(); };
    std::ofstream(dir / "script.txt") << "wait 1.0\n"
                                      << "shot " << shot("1_root.png") << "\n"
                                      << "click Arbol/s02_presupuesto\n"
                                      << "wait 2.5\n"
                                      << "shot " << shot("2_budget.png") << "\n"
                                      << "click Arbol/s04_alcancia\n"
                                      << "wait 1.0\n"
                                      << "click Arbol/s05_ahorro\n"
                                      << "wait 1.0\n"
                                      << "shot " << shot("3_saving.png") << "\n"
                                      << "click Arbol/s09_banco\n"
                                      << "until-active Canvas/Ganaste 30\n"
                                      << "wait 1.0\n"
                                      << "shot " << shot("4_won.png") << "\n"
                                      << "click Canvas/HUD/BarraTitulo/Repetir\n"
                                      << "wait 3.0\n"
                                      << "shot " << shot("5_again.png") << "\n"
                                      << "quit\n";
    auto run = e2e::RunTovra({"--headless", "--data-dir", (dir / "data").string(), "--scene",
                              "MG ArbolDeDecisiones", "--script", (dir / "script.txt").string()},
                             dir / "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[Error]"), std::string::npos) << run.output;
    auto load = [&](const char* name) {
        auto t = engine::ImageCodec::LoadFile(shot(name));
        EXPECT_TRUE(t) << name;
        return t ? *t : engine::Texture();
    };

    // The root picture stands in the upper middle, the sky around it; the won screen is not up.
    auto root = load("1_root.png");
    EXPECT_FALSE(Near(root.GetPixel(640, 300), kSky, 30));
    EXPECT_TRUE(Near(root.GetPixel(40, 760), kSky));
    EXPECT_FALSE(Near(root.GetPixel(640, 420), kPanel));

    // The won panel covers the middle of the screen.
    auto won = load("4_won.png");
    EXPECT_TRUE(Near(won.GetPixel(640, 560), kPanel));
    EXPECT_FALSE(Near(won.GetPixel(40, 760), kSky, 30)); // darkened behind the panel

    // Repeat went through the loader back to a fresh tree: no won screen, the sky clear again.
    auto again = load("5_again.png");
    EXPECT_FALSE(Near(again.GetPixel(640, 560), kPanel));
    EXPECT_TRUE(Near(again.GetPixel(40, 760), kSky));
    EXPECT_FALSE(Near(again.GetPixel(640, 300), kSky, 30));
}

TEST(DecisionTreeGame, AnEndingTextTellsTheUserToGoBackAndTheTreeStartsOver) {
    fs::path dir;
    {
        std::string pattern = (fs::temp_directory_path() / "tovra-decisiontree-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
    }
    const char* keep = std::getenv("TOVRA_DECISION_TREE_SHOTS");
    fs::path shots = keep ? fs::path(keep) : dir;
    fs::create_directories(shots);
    auto shot = [&](const char* name) { return (shots / name).string(); };
    std::ofstream(dir / "script.txt")
        << "wait 0.5\n"
        << "click Arbol/s02_presupuesto\n"
        << "wait 0.5\n"
        << "click Arbol/s03_antojos\n"
        << "until-active Canvas/TextoA 30\n"
        << "expect-text Canvas/TextoA/Texto \"Hizo tantas compras innecesarias, "
           "que ahora no tiene para pagar el transporte al trabajo. ¡Será mejor "
           "que vuelvas al principio!\"\n"
        << "wait 1.0\n"
        << "shot " << shot("6_ending.png") << "\n"
        << "wait 25\n"
        << "shot " << shot("7_root_again.png") << "\n"
        << "quit\n";
    auto run = e2e::RunTovra({"--headless", "--data-dir", (dir / "data").string(), "--scene",
                              "MG ArbolDeDecisiones", "--script", (dir / "script.txt").string()},
                             dir / "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[Error]"), std::string::npos) << run.output;
    auto load = [&](const char* name) {
        auto t = engine::ImageCodec::LoadFile(shot(name));
        EXPECT_TRUE(t) << name;
        return t ? *t : engine::Texture();
    };
    const Color32 kTextPanel{0xf5, 0xf3, 0xe8, 255}; // the cream box over the sky
    EXPECT_TRUE(Near(load("6_ending.png").GetPixel(160, 620), kTextPanel, 14));
    auto again = load("7_root_again.png");
    EXPECT_TRUE(Near(again.GetPixel(160, 620), kSky));
}
