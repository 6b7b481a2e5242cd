// The helmet game played by the tovra program itself: the splash, the helmet put on, the fuse lit,
// and the brick falling on the helmet.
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

const Color32 kBackground{0x2b, 0x3a, 0x4a, 255};
const Color32 kYellow{0xf2, 0xc2, 0x30, 255};
const Color32 kSafeGreen{0x2e, 0x7d, 0x4f, 255};
const Color32 kBrick{0xb5, 0x44, 0x2c, 255};
// Screen points clear of the labels.
constexpr int kSplash[] = {100, 700};
constexpr int kHelmet[] = {440, 345};
constexpr int kBrickOnHead[] = {440, 290};
constexpr int kResult[] = {745, 680};

} // namespace

TEST(HelmetGame, ScriptedHelmetOnThenTheFuseBurnsDownAndTheBrickFindsIt) {
    fs::path dir;
    {
        std::string pattern = (fs::temp_directory_path() / "tovra-helmet-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
    }
    // TOVRA_HELMET_GAME_SHOTS keeps the pictures in a folder of one's choice, to look at them.
    const char* keep = std::getenv("TOVRA_HELMET_GAME_SHOTS");
    fs::path shots = keep ? fs::path(keep) : dir;
    fs::create_directories(shots);
    auto shot = [&](const char* name) { return (shots / name).string(); };
    std::ofstream(dir / "script.txt") << "wait 1\n"
                                      << "shot " << shot("1_splash.png") << "\n"
                                      << "wait 3\n"
                                      << "click Canvas/Ponerse\n"
                                      << "click Canvas/Empezar\n"
                                      << "wait 3\n"
                                      << "shot " << shot("2_burning.png") << "\n"
                                      << "wait 3\n"
                                      << "shot " << shot("3_safe.png") << "\n"
                                      << "quit\n";
    auto run = e2e::RunTovra({"--headless", "--data-dir", (dir / "data").string(), "--scene", "MG Casco",
                              "--script", (dir / "script.txt").string()},
                             dir / "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[Error]"), std::string::npos) << run.output;
    auto load = [&](const char* name) {
        auto t = engine::ImageCodec::LoadFile(shot(name));
        EXPECT_TRUE(t) << name;
        return t ? *t : engine::Texture();
    };
    auto at = [](const engine::Texture& t, const int* p) { return t.GetPixel(p[0], p[1]); };

    auto splash = load("1_splash.png");
    EXPECT_TRUE(Near(at(splash, kSplash), kYellow)) << "the splash covers the game";

    auto burning = load("2_burning.png");
    EXPECT_TRUE(Near(at(burning, kSplash), kBackground)) << "the splash is gone";
    EXPECT_TRUE(Near(at(burning, kHelmet), kYellow)) << "the helmet is on";
    EXPECT_TRUE(Near(at(burning, kBrickOnHead), kBackground)) << "the brick has not fallen yet";
    EXPECT_TRUE(Near(at(burning, kResult), kBackground));

    auto safe = load("3_safe.png");
    EXPECT_TRUE(Near(at(safe, kBrickOnHead), kBrick));
    EXPECT_TRUE(Near(at(safe, kResult), kSafeGreen)) << "praise, not the hit";

    std::error_code ec;
    fs::remove_all(dir, ec);
}
