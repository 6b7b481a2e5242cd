// The helmet game played by the tovra program itself: the splash, the helmet put on, the fuse lit,
// and the brick falling on the helmet.
#include "RunFolder.h"
#include "TovraProcess.h"

#include <gtest/gtest.h>

#include <sstream>

using engine::Color32;

namespace {

constexpr int kTolerance = 10;
const Color32 kBackground{0x2b, 0x3a, 0x4a, 255};
const Color32 kYellow{0xf2, 0xc2, 0x30, 255};
const Color32 kSafeGreen{0x2e, 0x7d, 0x4f, 255};
const Color32 kBrick{0xb5, 0x44, 0x2c, 255};
// Screen points clear of the labels.
constexpr int kSplash[] = {100, 700};
// Read once the helmet is on. The brick's point lies 55 pixels higher, 345 - 290, and shows plain
// background until the brick lands there.
constexpr int kHelmet[] = {440, 345};
constexpr int kBrickOnHead[] = {440, 290};
constexpr int kResult[] = {745, 680};

} // namespace

TEST(HelmetGame, ScriptedHelmetOnThenTheFuseBurnsDownAndTheBrickFindsIt) {
    e2e::RunFolder folder("helmet");
    std::ostringstream script;
    // The waits set the timeline: the splash is shot at 1 s and has 3 s more to go away. Counted
    // from the press on Empezar, the shots come at about 3 s, fuse still burning, and 6 s, brick
    // landed, so the fuse must end between them. Ponerse is clicked before Empezar so that the
    // helmet is on when the brick falls.
    script << "wait 1\n"
           << "shot " << folder.Shot("1_splash.png") << "\n"
           << "wait 3\n"
           << "click Canvas/Ponerse\n"
           << "click Canvas/Empezar\n"
           << "wait 3\n"
           << "shot " << folder.Shot("2_burning.png") << "\n"
           << "wait 3\n"
           << "shot " << folder.Shot("3_safe.png") << "\n"
           << "quit\n";
    auto run = e2e::RunTovra({"--headless", "--data-dir", (folder.path() / "data").string(), "--scene",
                              "MG Casco", "--script", folder.Script(script.str())},
                             folder.path() / "output.txt");
    // Stops here on a failed run, since the shots loaded below may then not exist.
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[Error]"), std::string::npos) << run.output;
    auto at = [](const engine::Texture& t, const int* p) { return t.GetPixel(p[0], p[1]); };

    auto splash = folder.Load("1_splash.png");
    EXPECT_TRUE(e2e::Near(at(splash, kSplash), kYellow, kTolerance)) << "the splash covers the game";

    auto burning = folder.Load("2_burning.png");
    EXPECT_TRUE(e2e::Near(at(burning, kSplash), kBackground, kTolerance)) << "the splash is gone";
    // The splash and the helmet share this yellow, so the check means something only together with
    // the one above, which shows that the splash no longer covers the screen.
    EXPECT_TRUE(e2e::Near(at(burning, kHelmet), kYellow, kTolerance)) << "the helmet is on";
    EXPECT_TRUE(e2e::Near(at(burning, kBrickOnHead), kBackground, kTolerance))
        << "the brick has not fallen yet";
    // No verdict may show while the fuse burns; the same point turns green in the last shot.
    EXPECT_TRUE(e2e::Near(at(burning, kResult), kBackground, kTolerance));

    auto safe = folder.Load("3_safe.png");
    EXPECT_TRUE(e2e::Near(at(safe, kBrickOnHead), kBrick, kTolerance));
    EXPECT_TRUE(e2e::Near(at(safe, kResult), kSafeGreen, kTolerance)) << "praise, not the hit";
}
