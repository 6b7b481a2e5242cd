// The cue demo scene played by the tovra program itself, with pictures taken at chosen moments.
#include "RunFolder.h"
#include "TovraProcess.h"

#include <gtest/gtest.h>

#include <sstream>

using e2e::HandSkinPixels;
using e2e::Near;
using engine::Color32;

namespace {

constexpr int kTolerance = 6;

const Color32 kBackground{0x1d, 0x27, 0x33, 255};
const Color32 kFadeColour{0xe0, 0x7a, 0x5f, 255};

} // namespace

TEST(CueDemo, ScriptedRunShowsTheEffectsAndTheHelpHandAtTheirMoments) {
    e2e::RunFolder folder("cuedemo");
    std::ostringstream script;
    script << "wait 0.9\n"
           << "shot " << folder.Shot("1_fade.png") << "\n"
           << "wait 0.9\n"
           << "shot " << folder.Shot("2_move.png") << "\n"
           << "wait 0.5\n"
           << "shot " << folder.Shot("3_scale.png") << "\n"
           << "wait 1.1\n"
           << "shot " << folder.Shot("4_typing.png") << "\n"
           << "wait 1.5\n"
           << "expect-text Canvas/Typed \"¡Hola! Te damos la bienvenida a Tovra\"\n"
           << "wait 2.3\n"
           << "shot " << folder.Shot("5_tap.png") << "\n"
           << "wait 2.8\n"
           << "shot " << folder.Shot("6_drag.png")
           << "\n"
           // A picture is of the next drawn frame: input given at once would be in it.
           << "wait 0.1\n"
           << "click Canvas/Background\n"
           << "wait 0.3\n"
           << "shot " << folder.Shot("7_closed.png") << "\n"
           << "quit\n";
    auto run = e2e::RunTovra({"--headless", "--data-dir", (folder.path() / "data").string(), "--scene",
                              "Cue Demo", "--script", folder.Script(script.str())},
                             folder.path() / "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;

    // Fading in: the first picture is part way between the background and its colour.
    auto fade = folder.Load("1_fade.png");
    Color32 mid = fade.GetPixel(150, 160);
    EXPECT_GT(mid.r, kBackground.r + 20);
    EXPECT_LT(mid.r, kFadeColour.r - 20);
    EXPECT_TRUE(Near(fade.GetPixel(1040, 160), kBackground, kTolerance)); // the others not cued yet

    // Moving in: the first is whole, the second is not at its place yet, the third still hidden.
    auto move = folder.Load("2_move.png");
    EXPECT_TRUE(Near(move.GetPixel(150, 160), kFadeColour, kTolerance));
    EXPECT_TRUE(Near(move.GetPixel(740, 300), kBackground, kTolerance));
    EXPECT_TRUE(Near(move.GetPixel(1040, 160), kBackground, kTolerance));

    // Popping up: the third picture is there.
    auto scale = folder.Load("3_scale.png");
    EXPECT_TRUE(Near(scale.GetPixel(1040, 300), {0xf2, 0xcc, 0x8f, 255}, 10));
    EXPECT_TRUE(Near(scale.GetPixel(640, 160), {0x81, 0xb2, 0x9a, 255}, 10));

    // Typing: letters on the left half of the line, none yet at its right end.
    auto typing = folder.Load("4_typing.png");
    auto white = [&](int x0, int x1) {
        int n = 0;
        for (int y = 370; y < 410; ++y)
            for (int x = x0; x < x1; ++x)
                n += Near(typing.GetPixel(x, y), {255, 255, 255, 255}, 40);
        return n;
    };
    EXPECT_GT(white(350, 640), 50);
    EXPECT_EQ(white(800, 930), 0);

    // The hand taps the button, then drags the coin toward the bank; a tap anywhere hides it.
    auto tap = folder.Load("5_tap.png");
    EXPECT_GT(HandSkinPixels(tap, 540, 640, 760, 800), 500);
    EXPECT_EQ(HandSkinPixels(tap, 0, 0, 1280, 500), 0);
    auto drag = folder.Load("6_drag.png");
    EXPECT_GT(HandSkinPixels(drag, 300, 540, 940, 760), 500);
    EXPECT_EQ(HandSkinPixels(drag, 540, 720, 760, 800), 0);
    auto closed = folder.Load("7_closed.png");
    EXPECT_EQ(HandSkinPixels(closed, 0, 0, 1280, 800), 0);
}
