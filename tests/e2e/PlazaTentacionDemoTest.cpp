// The temptation plaza played by the tovra program itself: after the opening narration two shops
// stand on their slots; the shopper is dragged by script onto the first one, which sells, jumps and
// takes the shopper in.
#include "TovraProcess.h"
#include "engine/render/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using engine::Color32;

namespace {

bool Near(Color32 a, Color32 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The wooden sign under each shop of the first two slots, and screen points on them clear of the price.
const Color32 kSign{196, 150, 96, 255};
constexpr int kSlot0Sign[] = {170, 472};
constexpr int kSlot1Sign[] = {570, 472};
// The shopper's shirt where it stands waiting.
const Color32 kShirt{66, 133, 200, 255};
constexpr int kShopperShirt[] = {640, 585};

} // namespace

TEST(PlazaTentacionDemo, TheShopperDraggedOntoAShopBuysItAndTheRoundMovesOn) {
    fs::path dir;
    {
        std::string pattern = (fs::temp_directory_path() / "tovra-plaza-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
    }
    // TOVRA_PLAZA_DEMO_SHOTS keeps the pictures in a folder of one's choice, to look at them.
    const char* keep = std::getenv("TOVRA_PLAZA_DEMO_SHOTS");
    fs::path shots = keep ? fs::path(keep) : dir;
    fs::create_directories(shots);
    auto shot = [&](const char* name) { return (shots / name).string(); };
    // The opening narration lasts about 8 s; the set then takes 0.6 s to stand, 2 s more, and the
    // shopper grows in for 1 s.
    std::ofstream(dir / "script.txt") << "wait 12.5\n"
                                      << "shot " << shot("1_shops.png") << "\n"
                                      << "drag Comprador Slot0\n"
                                      << "wait 2\n"
                                      << "expect-log Selected: \n"
                                      << "shot " << shot("2_bought.png") << "\n"
                                      << "quit\n";
    auto run = e2e::RunTovra({"--headless", "--data-dir", (dir / "data").string(), "--scene",
                              "MG PlazaDeLaTentacion", "--script", (dir / "script.txt").string()},
                             dir / "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[Error]"), std::string::npos) << run.output;
    auto load = [&](const char* name) {
        auto t = engine::ImageCodec::LoadFile(shot(name));
        EXPECT_TRUE(t) << name;
        return t ? *t : engine::Texture();
    };
    auto at = [](const engine::Texture& t, const int* p) { return t.GetPixel(p[0], p[1]); };

    auto shops = load("1_shops.png");
    EXPECT_TRUE(Near(at(shops, kSlot0Sign), kSign, 30));
    EXPECT_TRUE(Near(at(shops, kSlot1Sign), kSign, 30));
    EXPECT_TRUE(Near(at(shops, kShopperShirt), kShirt, 30));
    // The shopper flew into the shop and shrank away; the shop is still there, its sign jumped.
    auto bought = load("2_bought.png");
    EXPECT_FALSE(Near(at(bought, kShopperShirt), kShirt, 30));
    EXPECT_TRUE(Near(at(bought, kSlot1Sign), kSign, 30));
}
