// The decision tree minigame played by the tovra program itself: the good advice is tapped by
// script, level by level, until the won screen shows with its confetti and the repeat button,
// which loads the game afresh through the loader.
#include "RunFolder.h"
#include "TovraProcess.h"

#include <gtest/gtest.h>

#include <sstream>

using e2e::Near;
using engine::Color32;

namespace {

constexpr int kTolerance = 10;

const Color32 kSky{0xcf, 0xe8, 0xe1, 255};
const Color32 kPanel{0xff, 0xf8, 0xec, 255};

e2e::TovraRun PlayTree(const e2e::RunFolder& folder, const std::string& script) {
    return e2e::RunTovra({"--headless", "--data-dir", (folder.path() / "data").string(), "--scene",
                          "MG ArbolDeDecisiones", "--script", folder.Script(script)},
                         folder.path() / "output.txt");
}

} // namespace

TEST(DecisionTreeGame, TheGoodAdviceLeadsDownTheTreeToTheWonScreenAndRepeatStartsOver) {
    e2e::RunFolder folder("decisiontree");
    std::ostringstream script;
    script << "wait 1.0\n"
           << "shot " << folder.Shot("1_root.png") << "\n"
           << "click Arbol/s02_presupuesto\n"
           << "wait 2.5\n"
           << "shot " << folder.Shot("2_budget.png") << "\n"
           << "click Arbol/s04_alcancia\n"
           << "wait 1.0\n"
           << "click Arbol/s05_ahorro\n"
           << "wait 1.0\n"
           << "shot " << folder.Shot("3_saving.png") << "\n"
           << "click Arbol/s09_banco\n"
           << "until-active Canvas/Ganaste 30\n"
           << "wait 1.0\n"
           << "shot " << folder.Shot("4_won.png") << "\n"
           << "click Canvas/HUD/BarraTitulo/Repetir\n"
           << "wait 3.0\n"
           << "shot " << folder.Shot("5_again.png") << "\n"
           << "quit\n";
    auto run = PlayTree(folder, script.str());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[Error]"), std::string::npos) << run.output;

    // The root picture stands in the upper middle, the sky around it; the won screen is not up.
    auto root = folder.Load("1_root.png");
    EXPECT_FALSE(Near(root.GetPixel(640, 300), kSky, 30));
    EXPECT_TRUE(Near(root.GetPixel(40, 760), kSky, kTolerance));
    EXPECT_FALSE(Near(root.GetPixel(640, 420), kPanel, kTolerance));

    // The won panel covers the middle of the screen.
    auto won = folder.Load("4_won.png");
    EXPECT_TRUE(Near(won.GetPixel(320, 600), kPanel, kTolerance));
    EXPECT_FALSE(Near(won.GetPixel(40, 760), kSky, 30)); // darkened behind the panel

    // Repeat went through the loader back to a fresh tree: no won screen, the sky clear again.
    auto again = folder.Load("5_again.png");
    EXPECT_FALSE(Near(again.GetPixel(320, 600), kPanel, kTolerance));
    EXPECT_TRUE(Near(again.GetPixel(40, 760), kSky, kTolerance));
    EXPECT_FALSE(Near(again.GetPixel(640, 300), kSky, 30));
}

TEST(DecisionTreeGame, AnEndingTextTellsTheUserToGoBackAndTheTreeStartsOver) {
    e2e::RunFolder folder("decisiontree");
    std::ostringstream script;
    script << "wait 0.5\n"
           << "click Arbol/s02_presupuesto\n"
           << "wait 0.5\n"
           << "click Arbol/s03_antojos\n"
           << "until-active Canvas/TextoA 30\n"
           << "expect-text Canvas/TextoA/Texto \"Hizo tantas compras innecesarias, "
              "que ahora no tiene para pagar el transporte al trabajo. ¡Será mejor "
              "que vuelvas al principio!\"\n"
           << "wait 1.0\n"
           << "shot " << folder.Shot("6_ending.png") << "\n"
           << "wait 25\n"
           << "shot " << folder.Shot("7_root_again.png") << "\n"
           << "quit\n";
    auto run = PlayTree(folder, script.str());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[Error]"), std::string::npos) << run.output;
    const Color32 kTextPanel{0xf5, 0xf3, 0xe8, 255}; // the cream box over the sky
    EXPECT_TRUE(Near(folder.Load("6_ending.png").GetPixel(160, 620), kTextPanel, 14));
    auto again = folder.Load("7_root_again.png");
    EXPECT_TRUE(Near(again.GetPixel(160, 620), kSky, kTolerance));
}
