// The tilt maze as the learner first sees it: the whole maze on the screen, the cheese to reach
// included, its walls closed at the corners, and the marble where it starts.
#include "RunFolder.h"
#include "TovraProcess.h"

#include <gtest/gtest.h>

using engine::Color32;

namespace {

const Color32 kBackground{0x20, 0x3a, 0x2c, 255};
const Color32 kCheese{250, 205, 60, 255};
const Color32 kMarble{40, 110, 200, 255};
constexpr int kTolerance = 30;
// Screen points: the cheese's wedge clear of its holes, the four corners where the walls meet, the
// marble's body.
constexpr int kCheesePoint[] = {1050, 246};
constexpr int kCorners[][2] = {{118, 150}, {1160, 150}, {118, 730}, {1160, 730}};
constexpr int kMarblePoint[] = {232, 655};

} // namespace

TEST(MazeGame, TheWholeMazeWithItsCheeseIsOnTheScreen) {
    e2e::RunFolder folder("maze");
    auto run = e2e::RunTovra({"--headless", "--data-dir", (folder.path() / "data").string(), "--scene",
                              "MG Laberinto", "--script",
                              folder.Script("wait 5\nshot " + folder.Shot("1_maze.png") + "\nquit\n")},
                             folder.path() / "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    auto maze = folder.Load("1_maze.png");
    EXPECT_TRUE(e2e::Near(maze.GetPixel(kCheesePoint[0], kCheesePoint[1]), kCheese, kTolerance));
    for (const auto& c : kCorners)
        EXPECT_FALSE(e2e::Near(maze.GetPixel(c[0], c[1]), kBackground, kTolerance)) << c[0] << "," << c[1];
    EXPECT_TRUE(e2e::Near(maze.GetPixel(kMarblePoint[0], kMarblePoint[1]), kMarble, kTolerance));
}
