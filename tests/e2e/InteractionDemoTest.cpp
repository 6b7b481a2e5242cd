// The interaction demo scene played by the tovra program itself: money dragged by script into the
// piggy bank, onto the shop that refuses it and onto nothing, and the hinted button pressed.
#include "RunFolder.h"
#include "TovraProcess.h"

#include <gtest/gtest.h>

#include <sstream>

using e2e::Near;
using engine::Color32;

namespace {

constexpr int kTolerance = 8;

const Color32 kBackground{0x20, 0x32, 0x3f, 255};
// Screen points on each picture, clear of their labels.
constexpr int kCoin50[] = {100, 625};
constexpr int kCoin20[] = {250, 625};
constexpr int kBill5[] = {740, 625};
constexpr int kGlowTop[] = {920, 165};
constexpr int kButton[] = {975, 730};

} // namespace

TEST(InteractionDemo, ScriptedDragsFillThePiggyBankAndSendRefusedMoneyHome) {
    e2e::RunFolder folder("interaction");
    std::ostringstream script;
    script << "wait 0.5\n"
           << "shot " << folder.Shot("1_start.png") << "\n"
           << "drag Canvas/Moneda50 Canvas/Cochinito\n"
           << "wait 0.2\n"
           << "shot " << folder.Shot("2_taken.png") << "\n"
           << "drag Canvas/Billete5 Canvas/Title\n"
           << "drag Canvas/Moneda20 Canvas/Tienda\n"
           << "wait 0.8\n"
           << "shot " << folder.Shot("3_refused.png") << "\n"
           << "down Canvas/Ahorrar\n"
           << "wait 0.3\n"
           << "shot " << folder.Shot("4_pressed.png") << "\n"
           << "up Canvas/Ahorrar\n"
           << "wait 0.3\n"
           << "quit\n";
    auto run = e2e::RunTovra({"--headless", "--data-dir", (folder.path() / "data").string(), "--scene",
                              "Interaction Demo", "--script", folder.Script(script.str())},
                             folder.path() / "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[Error]"), std::string::npos) << run.output;
    auto at = [](const engine::Texture& t, const int* p) { return t.GetPixel(p[0], p[1]); };

    auto start = folder.Load("1_start.png");
    const Color32 gold = at(start, kCoin50), silver = at(start, kCoin20), violet = at(start, kBill5);
    EXPECT_GT(gold.r, 200);
    EXPECT_LT(gold.b, 140);
    EXPECT_GT(silver.b, 180);
    EXPECT_FALSE(Near(violet, kBackground, 40));
    EXPECT_TRUE(Near(at(start, kGlowTop), kBackground, kTolerance));

    // The bank took the coin (it is gone from its place, hidden inside) and flashes.
    auto taken = folder.Load("2_taken.png");
    EXPECT_TRUE(Near(at(taken, kCoin50), kBackground, kTolerance));
    const Color32 glow = at(taken, kGlowTop);
    EXPECT_GT(glow.r, kBackground.r + 60);
    EXPECT_LT(glow.b, glow.r);

    // The bill let go over nothing and the coin the shop refused are back where they were.
    auto refused = folder.Load("3_refused.png");
    EXPECT_TRUE(Near(at(refused, kBill5), violet, kTolerance));
    EXPECT_TRUE(Near(at(refused, kCoin20), silver, kTolerance));
    EXPECT_TRUE(Near(at(refused, kCoin50), kBackground, kTolerance));
    EXPECT_TRUE(Near(at(refused, kGlowTop), kBackground, kTolerance)); // the flash has faded

    // Pressed, the button takes its darker colour.
    auto normal = at(refused, kButton), pressed = at(folder.Load("4_pressed.png"), kButton);
    EXPECT_TRUE(Near(normal, {0xf2, 0xa5, 0x41, 255}, kTolerance));
    EXPECT_TRUE(Near(pressed, {0xa8, 0x66, 0x1a, 255}, kTolerance));
}
