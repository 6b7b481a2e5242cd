// The cue demo scene played by the tovra program itself, with pictures taken at chosen moments.
#include "TovraProcess.h"
#include "engine/render/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using engine::Color32;

namespace {

bool Near(Color32 a, Color32 b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The hand's skin, finger up or pressed; nothing else of the scene has its hue.
int SkinPixels(const engine::Texture& t, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(t.Height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(t.Width(), x1); ++x) {
            Color32 c = t.GetPixel(x, y);
            int gb = c.g - c.b;
            n += c.r > 220 && c.g > 170 && c.g < 215 && c.b > 135 && c.b < 180 && gb > 20 && gb < 45;
        }
    return n;
}

const Color32 kBackground{0x1d, 0x27, 0x33, 255};
const Color32 kFadeColour{0xe0, 0x7a, 0x5f, 255};

} // namespace

TEST(CueDemo, ScriptedRunShowsTheEffectsAndTheHelpHandAtTheirMoments) {
    fs::path dir;
    {
        std::string pattern = (fs::temp_directory_path() / "tovra-cuedemo-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
    }
    // TOVRA_CUE_DEMO_SHOTS keeps the pictures in a folder of one's choice, to look at them.
    const char* keep = std::getenv("TOVRA_CUE_DEMO_SHOTS");
    fs::path shots = keep ? fs::path(keep) : dir;
    fs::create_directories(shots);
    auto shot = [&](const char* name) { return (shots / name).string(); };
    std::ofstream(dir / "script.txt")
        << "wait 0.9\n"
        << "shot " << shot("1_fade.png") << "\n"
        << "wait 0.9\n"
        << "shot " << shot("2_move.png") << "\n"
        << "wait 0.5\n"
        << "shot " << shot("3_scale.png") << "\n"
        << "wait 1.1\n"
        << "shot " << shot("4_typing.png") << "\n"
        << "wait 1.5\n"
        << "expect-text Canvas/Typed \"¡Hola! Bienvenido a Tovra\"\n"
        << "wait 2.3\n"
        << "shot " << shot("5_tap.png") << "\n"
        << "wait 2.8\n"
        << "shot " << shot("6_drag.png")
        << "\n"
        // A picture is of the next drawn frame: input given at once would be in it.
        << "wait 0.1\n"
        << "click Canvas/Background\n"
        << "wait 0.3\n"
        << "shot " << shot("7_closed.png") << "\n"
        << "quit\n";
    auto run = e2e::RunTovra({"--headless", "--data-dir", (dir / "data").string(), "--scene", "Cue Demo",
                              "--script", (dir / "script.txt").string()},
                             dir / "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    auto load = [&](const char* name) {
        auto t = engine::ImageCodec::LoadFile(shot(name));
        EXPECT_TRUE(t) << name;
        return t ? *t : engine::Texture();
    };

    // Fading in: the first picture is part way between the background and its colour.
    auto fade = load("1_fade.png");
    Color32 mid = fade.GetPixel(150, 160);
    EXPECT_GT(mid.r, kBackground.r + 20);
    EXPECT_LT(mid.r, kFadeColour.r - 20);
    EXPECT_TRUE(Near(fade.GetPixel(1040, 160), kBackground)); // the others not cued yet

    // Moving in: the first is whole, the second is not at its place yet, the third still hidden.
    auto move = load("2_move.png");
    EXPECT_TRUE(Near(move.GetPixel(150, 160), kFadeColour));
    EXPECT_TRUE(Near(move.GetPixel(740, 300), kBackground));
    EXPECT_TRUE(Near(move.GetPixel(1040, 160), kBackground));

    // Popping up: the third picture is there.
    auto scale = load("3_scale.png");
    EXPECT_TRUE(Near(scale.GetPixel(1040, 300), {0xf2, 0xcc, 0x8f, 255}, 10));
    EXPECT_TRUE(Near(scale.GetPixel(640, 160), {0x81, 0xb2, 0x9a, 255}, 10));

    // Typing: letters on the left half of the line, none yet at its right end.
    auto typing = load("4_typing.png");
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
    auto tap = load("5_tap.png");
    EXPECT_GT(SkinPixels(tap, 540, 640, 760, 800), 500);
    EXPECT_EQ(SkinPixels(tap, 0, 0, 1280, 500), 0);
    auto drag = load("6_drag.png");
    EXPECT_GT(SkinPixels(drag, 300, 540, 940, 760), 500);
    EXPECT_EQ(SkinPixels(drag, 540, 720, 760, 800), 0);
    auto closed = load("7_closed.png");
    EXPECT_EQ(SkinPixels(closed, 0, 0, 1280, 800), 0);

    std::error_code ec;
    fs::remove_all(dir, ec);
}
