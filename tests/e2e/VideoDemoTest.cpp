// The video demo scene played by the tovra program itself, with pictures taken at chosen moments.
#include "RunFolder.h"
#include "TovraProcess.h"

#include <gtest/gtest.h>

#include <sstream>

using e2e::Near;
using engine::Color32;

namespace {

constexpr int kTolerance = 12;

int PixelsNear(const engine::Texture& t, Color32 c, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += Near(t.GetPixel(x, y), c, 20);
    return n;
}

// The demo video's three cards, the scene's background and its closing line.
const Color32 kCard1{0x2a, 0x9d, 0x8f, 255};
const Color32 kCard2{0xe9, 0xc4, 0x6a, 255};
const Color32 kCard3{0xe7, 0x6f, 0x51, 255};
const Color32 kBackground{0x1d, 0x27, 0x33, 255};
const Color32 kPauseButton{0xe7, 0x6f, 0x51, 255};
const Color32 kDoneText{0xf2, 0xcc, 0x8f, 255};

} // namespace

TEST(VideoDemo, ScriptedRunPlaysPausesAndDetectsTheEnd) {
    e2e::RunFolder folder("videodemo");
    std::ostringstream script;
    script << "wait 1.2\n"
           << "shot " << folder.Shot("1_first_card.png") << "\n"
           << "wait 2.3\n"
           << "shot " << folder.Shot("2_second_card.png") << "\n"
           << "click Canvas/Movie/Video\n"
           << "wait 0.2\n"
           << "click Canvas/Movie/Controls/Pause\n"
           << "wait 0.1\n"
           << "shot " << folder.Shot("3_paused.png") << "\n"
           << "wait 1.5\n"
           << "shot " << folder.Shot("4_still_paused.png") << "\n"
           << "wait 0.1\n"
           << "click Canvas/Movie/Controls/Play\n"
           << "wait 2.5\n"
           << "shot " << folder.Shot("5_third_card.png")
           << "\n"
           // A picture is of the next drawn frame: input given at once
           // would be in it.
           << "wait 0.1\n"
           // Pressing the slider's middle seeks back to the second card
           // and holds it there until release.
           << "down Canvas/Movie/Controls/Slider\n"
           << "wait 1.0\n"
           << "shot " << folder.Shot("6_scrubbed.png") << "\n"
           << "up Canvas/Movie/Controls/Slider\n"
           << "wait 6.0\n"
           << "shot " << folder.Shot("7_end.png") << "\n"
           << "quit\n";
    auto run = e2e::RunTovra({"--headless", "--data-dir", (folder.path() / "data").string(), "--scene",
                              "Video Demo", "--script", folder.Script(script.str())},
                             folder.path() / "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("VideoPlayer: cannot play"), std::string::npos) << run.output;

    // Playing: the first card, then the second; the controls show at first and fade by 3.5 s.
    auto first = folder.Load("1_first_card.png");
    EXPECT_TRUE(Near(first.GetPixel(240, 40), kCard1, kTolerance)) << "first card";
    EXPECT_TRUE(Near(first.GetPixel(220, 755), kPauseButton, 30)) << "controls shown";
    auto second = folder.Load("2_second_card.png");
    EXPECT_TRUE(Near(second.GetPixel(240, 40), kCard2, kTolerance)) << "second card";
    EXPECT_FALSE(Near(second.GetPixel(220, 755), kPauseButton, 30)) << "controls faded";

    // A touch on the picture brings the controls back; paused, the picture holds.
    auto paused = folder.Load("3_paused.png");
    auto still = folder.Load("4_still_paused.png");
    EXPECT_TRUE(Near(paused.GetPixel(220, 755), kPauseButton, 30)) << "controls shown again";
    // The whole screen, the slider and the time label included: nothing moved.
    int differing = 0;
    for (int y = 0; y < 800; y += 5)
        for (int x = 0; x < 1280; x += 5)
            differing += !Near(paused.GetPixel(x, y), still.GetPixel(x, y), 2);
    EXPECT_EQ(differing, 0);

    auto third = folder.Load("5_third_card.png");
    EXPECT_TRUE(Near(third.GetPixel(240, 40), kCard3, kTolerance)) << "third card";
    auto scrubbed = folder.Load("6_scrubbed.png");
    EXPECT_TRUE(Near(scrubbed.GetPixel(240, 40), kCard2, kTolerance)) << "back on the second card";
    EXPECT_TRUE(Near(scrubbed.GetPixel(220, 755), kPauseButton, 30)) << "controls kept while pressed";

    // The end: the background is back with the closing line, and the video is gone.
    auto end = folder.Load("7_end.png");
    EXPECT_TRUE(Near(end.GetPixel(240, 40), kBackground, kTolerance));
    EXPECT_GT(PixelsNear(end, kDoneText, 400, 420, 880, 460), 200);
}
