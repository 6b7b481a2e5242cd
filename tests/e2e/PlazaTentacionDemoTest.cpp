// The temptation plaza played by the tovra program itself: after the opening narration two shops
// stand on their slots; the shopper is dragged by script onto the first one, which sells, jumps and
// takes the shopper in.
#include "RunFolder.h"
#include "TovraProcess.h"

#include <gtest/gtest.h>

#include <sstream>

using engine::Color32;

namespace {

// The wooden sign under each shop of the first two slots, and screen points on them near the left
// end, clear of the longest price ("L 3,500.00").
const Color32 kSign{196, 150, 96, 255};
constexpr int kSlot0Sign[] = {158, 472};
constexpr int kSlot1Sign[] = {558, 472};
// The shopper's shirt where it stands waiting.
const Color32 kShirt{66, 133, 200, 255};
constexpr int kShopperShirt[] = {640, 585};

} // namespace

TEST(PlazaTentacionDemo, TheShopperDraggedOntoAShopBuysItAndTheRoundMovesOn) {
    e2e::RunFolder folder("plaza");
    // The opening narration lasts about 8 s; the set then takes 0.6 s to stand, 2 s more, and the
    // shopper grows in for 1 s.
    std::ostringstream script;
    // Opened on its own, with no app manager from the start screen, the budget still shows as money.
    script << "wait 12.5\n"
           << "expect-text Canvas/MinigameHUD/Money/Text \"L\u00a0300.00\"\n"
           << "shot " << folder.Shot("1_shops.png") << "\n"
           << "drag Comprador Slot0\n"
           << "wait 2\n"
           << "expect-log Selected: \n"
           << "shot " << folder.Shot("2_bought.png") << "\n"
           << "quit\n";
    auto run = e2e::RunTovra({"--headless", "--data-dir", (folder.path() / "data").string(), "--scene",
                              "MG PlazaDeLaTentacion", "--script", folder.Script(script.str())},
                             folder.path() / "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[Error]"), std::string::npos) << run.output;
    auto at = [](const engine::Texture& t, const int* p) { return t.GetPixel(p[0], p[1]); };

    auto shops = folder.Load("1_shops.png");
    EXPECT_TRUE(e2e::Near(at(shops, kSlot0Sign), kSign, 30));
    EXPECT_TRUE(e2e::Near(at(shops, kSlot1Sign), kSign, 30));
    EXPECT_TRUE(e2e::Near(at(shops, kShopperShirt), kShirt, 30));
    // The shopper flew into the shop and shrank away; the shop is still there, its sign jumped.
    auto bought = folder.Load("2_bought.png");
    EXPECT_FALSE(e2e::Near(at(bought, kShopperShirt), kShirt, 30));
    EXPECT_TRUE(e2e::Near(at(bought, kSlot1Sign), kSign, 30));
}
