/*
 * Draws through the renderer's public calls and checks the pixels that come back from ReadPixels,
 * first without a window and, in the last two tests, with one. Tests on the fixture each start
 * from a new renderer, so clips, clear colours and uploaded textures do not carry over between
 * them. Opaque flat colours are compared exactly, while blended ones go through ExpectColour with
 * a small tolerance. Screen drawing is in logical coordinates, 1280x800 with y down; a read-back
 * has that size when headless, but the size of the shown frame when there is a window.
 */
#include "engine/render/Renderer.h"
#include "engine/render/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

class HeadlessRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        RendererOptions options;
        options.headless = true;
        std::string error;
        renderer = Renderer::Create(options, &error);
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // dereference the renderer without checking it again.
        ASSERT_TRUE(renderer) << error;
    }

    std::unique_ptr<Renderer> renderer;
};

// Compares channel by channel, with the tolerance inclusive, so that blending may round either
// way. The text in where tells the checks apart, since a failure is reported at a line of this
// helper.
void ExpectColour(Color32 got, Color32 want, int tolerance, const char* where) {
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
    EXPECT_NEAR(got.a, want.a, tolerance) << where;
}

const Color32 kBlue{0, 0, 255, 255};
const Color32 kRed{255, 0, 0, 255};

} // namespace

TEST_F(HeadlessRenderer, FrameIsTheLogicalSize) {
    EXPECT_TRUE(renderer->IsHeadless());
    renderer->Clear(kBlue);
    Texture frame = renderer->ReadPixels();
    EXPECT_EQ(frame.Width(), 1280);
    EXPECT_EQ(frame.Height(), 800);
    EXPECT_EQ(frame.GetPixel(0, 0), kBlue);
    // Indices run from 0, so this is the last pixel of a 1280x800 frame.
    EXPECT_EQ(frame.GetPixel(1279, 799), kBlue);
    // What the screen shows is opaque, whatever alpha the frame buffer holds.
    renderer->Clear(Color32{10, 20, 30, 0});
    EXPECT_EQ(renderer->ReadPixels().GetPixel(5, 5).a, 255);
    // With no window there is no scale and no bar to undo, so a point comes back unchanged.
    EXPECT_EQ(renderer->WindowToLogical({12, 34}), (PointF{12, 34}));
}

TEST_F(HeadlessRenderer, FillRectCoversExactlyItsPixelsAndBlends) {
    renderer->Clear(kBlue);
    // The fields are x, y, width and height: columns 10 to 39 and rows 20 to 59 are filled. The
    // checks below probe both opposite corners and the pixels just outside them.
    renderer->FillRect({10, 20, 30, 40}, kRed);
    // Alpha 128 gives about half white and half of the blue below: red and green become 128, while
    // blue stays 255 because both layers have it full.
    renderer->FillRect({100, 100, 10, 10}, Color32{255, 255, 255, 128});
    Texture frame = renderer->ReadPixels();
    EXPECT_EQ(frame.GetPixel(10, 20), kRed);
    EXPECT_EQ(frame.GetPixel(39, 59), kRed);
    EXPECT_EQ(frame.GetPixel(40, 59), kBlue);
    EXPECT_EQ(frame.GetPixel(39, 60), kBlue);
    EXPECT_EQ(frame.GetPixel(9, 20), kBlue);
    ExpectColour(frame.GetPixel(105, 105), Color32{128, 128, 255, 255}, 2, "half white over blue");
}

TEST_F(HeadlessRenderer, TextureIsDrawnScaledTintedAndFromASourceRect) {
    Texture quad(2, 2);
    quad.SetPixel(0, 0, Color32::White());
    quad.SetPixel(1, 0, kRed);
    quad.SetPixel(0, 1, Color32{0, 255, 0, 255});
    quad.SetPixel(1, 1, Color32{255, 255, 255, 0});
    renderer->Clear(Color32::Black());
    DrawParams exact;
    // Without smoothing the four texels become flat 10x10 blocks, so pixels inside them can be
    // compared exactly.
    exact.smooth = false;
    renderer->DrawTexture(quad, {0, 0, 20, 20}, exact);
    // Pixel 101 samples at 1.5 / 20 * 2 = 0.15 texels, before the first texel's centre at 0.5, so
    // the probe near this corner sees the white texel alone, not a mix with its neighbours.
    renderer->DrawTexture(quad, {100, 0, 20, 20}, Color32{255, 128, 0, 128});
    DrawParams part;
    // The source is in texels: this picks the single red one at (1,0), which must fill the whole
    // 10x10 destination, columns 200 to 209.
    part.source = RectF{1, 0, 1, 1};
    renderer->DrawTexture(quad, {200, 0, 10, 10}, part);
    Texture frame = renderer->ReadPixels();
    EXPECT_EQ(frame.GetPixel(2, 2), Color32::White());
    EXPECT_EQ(frame.GetPixel(17, 2), kRed);
    EXPECT_EQ(frame.GetPixel(2, 17), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(frame.GetPixel(17, 17), Color32::Black()); // transparent texel leaves the background
    // White texel tinted (255,128,0) at half alpha over black.
    ExpectColour(frame.GetPixel(101, 1), Color32{128, 64, 0, 255}, 3, "tinted");
    EXPECT_EQ(frame.GetPixel(205, 5), kRed);
    EXPECT_EQ(frame.GetPixel(211, 5), Color32::Black());
}

TEST_F(HeadlessRenderer, ManyTintsOfOneTextureAndEditsBetweenThem) {
    // More tints than a texture keeps tinted copies of, drawn twice round, then after an edit.
    Texture t(4, 4, Color32::White());
    const Color32 tints[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                              {255, 255, 0, 255}, {0, 255, 255, 255}, {128, 128, 128, 255}};
    renderer->Clear(Color32::Black());
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 6; ++i)
            renderer->DrawTexture(t, {float(i * 10), float(round * 10), 4, 4}, tints[i]);
    // Black under any tint stays black, so a red tinted copy left from before the edit would show
    // up at (1,21).
    t.Fill(Color32{0, 0, 0, 255});
    renderer->DrawTexture(t, {0, 20, 4, 4}, tints[0]);
    Texture frame = renderer->ReadPixels();
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(frame.GetPixel(i * 10 + 1, round * 10 + 1), tints[i]) << i << " round " << round;
    EXPECT_EQ(frame.GetPixel(1, 21), Color32::Black());
    // Thirteen draws, six tints and an edit still count as one texture: tinted copies do not add
    // to the number.
    EXPECT_EQ(renderer->GpuTextureCount(), 1u);
}

// A button frame drawn in more colours than a large picture keeps copies of, frame after frame: the
// second frame is the same picture, so a settled screen is not drawn again.
TEST_F(HeadlessRenderer, ASmallPictureInManyTintsGivesTheSameFrameEachTime) {
    Texture frameSprite(48, 48, Color32::White());
    auto draw = [&] {
        renderer->BeginFrame();
        renderer->Clear(Color32::Black());
        // The red channel goes from 0 to 210 in steps of 30, so the eight tints differ and the
        // cast to a byte loses nothing.
        for (int i = 0; i < 8; ++i)
            renderer->DrawTexture(frameSprite, {float(i * 50), 0, 48, 48},
                                  Color32{static_cast<std::uint8_t>(30 * i), 100, 200, 255});
    };
    draw();
    renderer->Present();
    draw();
    // Asked after the second frame is recorded but before it is presented, while the first is
    // still the one to compare with.
    EXPECT_FALSE(renderer->FrameChanged());
    renderer->Present();
}

TEST_F(HeadlessRenderer, RotationTurnsAroundThePivot) {
    renderer->Clear(kBlue);
    // A 40x4 bar turned 90 degrees about its centre stands upright through (120,102).
    renderer->FillRect({100, 100, 40, 4}, kRed, 90.0f);
    // The same bar pivoted on its left end swings down from (100,102).
    renderer->FillRect({300, 100, 40, 4}, kRed, 90.0f, PointF{0.0f, 0.5f});
    Texture frame = renderer->ReadPixels();
    // Upright, the bar covers columns 118 to 121 and rows 82 to 121, so x = 121 probes its last
    // column near both ends.
    EXPECT_EQ(frame.GetPixel(121, 85), kRed);
    EXPECT_EQ(frame.GetPixel(121, 118), kRed);
    // Beside the turned bar the background stays: the corners of the turned quad are transparent.
    EXPECT_EQ(frame.GetPixel(135, 102), kBlue);
    EXPECT_EQ(frame.GetPixel(105, 101), kBlue);
    // The pivot is a fraction of the rectangle: (0, 0.5) means the point (300,102). The turned bar
    // covers rows 102 to 141, so row 90 above the pivot stays blue, and so does x = 330, where the
    // bar would lie unturned.
    EXPECT_EQ(frame.GetPixel(301, 130), kRed);
    EXPECT_EQ(frame.GetPixel(301, 90), kBlue);
    EXPECT_EQ(frame.GetPixel(330, 102), kBlue);
}

TEST_F(HeadlessRenderer, ClipRectanglesNestByIntersection) {
    renderer->Clear(Color32::Black());
    renderer->PushClip({0, 0, 50, 50});
    renderer->PushClip({25, 25, 100, 100});
    ASSERT_TRUE(renderer->CurrentClip());
    // The second clip reaches to 125, but the first ends at 50, which leaves 25 to 49 on both
    // axes.
    EXPECT_EQ(*renderer->CurrentClip(), (RectI{25, 25, 25, 25}));
    renderer->FillRect({0, 0, 200, 200}, kRed);
    renderer->FillRect({-100, 40, 1000, 1000}, Color32{0, 0, 255, 128}); // translucent, partly off-frame
    renderer->PopClip();
    renderer->FillRect({0, 60, 200, 10}, kBlue); // clipped by the outer rectangle only: not drawn
    renderer->FillRect({0, 0, 10, 10}, kBlue);
    renderer->PushClip({500, 500, 10, 10});
    // An empty intersection must still act as a clip. If it counted as no clip, the white fill
    // below would cover the whole frame.
    renderer->PushClip({0, 0, 10, 10}); // disjoint: nothing may be drawn
    renderer->FillRect({0, 0, 1280, 800}, Color32::White());
    // Three clips are on the stack here: the disjoint pair and the outermost one, so the fourth
    // pop finds it empty.
    renderer->PopClip();
    renderer->PopClip();
    renderer->PopClip();
    renderer->PopClip(); // one too many: ignored
    EXPECT_FALSE(renderer->CurrentClip());
    renderer->FillRect({1000, 0, 10, 10}, kBlue);
    Texture frame = renderer->ReadPixels();
    EXPECT_EQ(frame.GetPixel(25, 25), kRed);
    EXPECT_EQ(frame.GetPixel(49, 39), kRed);
    // The translucent fill starts at row 40, so row 49 has blue at 128/255 over red, leaving 127
    // of red, while (49,39) just above it keeps plain red.
    ExpectColour(frame.GetPixel(49, 49), Color32{127, 0, 128, 255}, 2, "translucent inside the clip");
    EXPECT_EQ(frame.GetPixel(24, 45), Color32::Black());
    EXPECT_EQ(frame.GetPixel(50, 49), Color32::Black());
    EXPECT_EQ(frame.GetPixel(24, 30), Color32::Black());
    EXPECT_EQ(frame.GetPixel(5, 5), kBlue);
    EXPECT_EQ(frame.GetPixel(5, 65), Color32::Black());
    EXPECT_EQ(frame.GetPixel(600, 600), Color32::Black());
    EXPECT_EQ(frame.GetPixel(1005, 5), kBlue);
}

TEST_F(HeadlessRenderer, ChangedTexturesAreUploadedAgainAndDeadOnesReleased) {
    Texture t(4, 4, kRed);
    renderer->DrawTexture(t, {0, 0, 4, 4});
    // The texture has been drawn once already, so blue at (1,1) proves that the new pixels
    // replaced those the renderer had taken before.
    t.Fill(kBlue);
    renderer->DrawTexture(t, {0, 0, 4, 4});
    // The size changes as well as the pixels. Drawn at x = 10, the last texel lands on (17,7),
    // which is the pixel probed below.
    t.Reinitialize(8, 8, Color32{0, 255, 0, 255});
    renderer->DrawTexture(t, {10, 0, 8, 8});
    Texture frame = renderer->ReadPixels();
    EXPECT_EQ(frame.GetPixel(1, 1), kBlue);
    EXPECT_EQ(frame.GetPixel(17, 7), (Color32{0, 255, 0, 255}));
    {
        Texture temporary(2, 2, kRed);
        renderer->DrawTexture(temporary, {0, 0, 2, 2});
        EXPECT_EQ(renderer->GpuTextureCount(), 2u);
    }
    // The count is checked after Present, by which time the texture that went out of scope must be
    // released; only t remains.
    renderer->Present();
    EXPECT_EQ(renderer->GpuTextureCount(), 1u);
}

TEST_F(HeadlessRenderer, SameFrameGivesIdenticalPixels) {
    auto draw = [](Renderer& r) {
        Texture gradient(16, 16);
        // The largest values are 15 * 16 = 240 and 128 + 15 * 8 = 248, so each channel fits a byte
        // without wrapping.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                gradient.SetPixel(x, y,
                                  Color32{static_cast<std::uint8_t>(x * 16),
                                          static_cast<std::uint8_t>(y * 16), 90,
                                          static_cast<std::uint8_t>(128 + x * 8)});
        r.Clear(Color32{20, 30, 40, 255});
        DrawParams params;
        params.angle = 33.0f;
        params.tint = Color32{200, 255, 180, 220};
        // A fractional position, rotation, scaling, tint and varying alpha come together here, so
        // that any difference in rounding between two renderers would show.
        r.DrawTexture(gradient, {300.5f, 200.25f, 123, 77}, params);
        r.FillRect({10, 10, 500, 300}, Color32{255, 255, 0, 60});
        return r.ReadPixels();
    };
    Texture first = draw(*renderer);
    RendererOptions options;
    options.headless = true;
    auto other = Renderer::Create(options);
    ASSERT_TRUE(other);
    // The whole pixel arrays must be equal, with no tolerance, although they come from separate
    // renderers.
    EXPECT_EQ(draw(*other).GetPixels(), first.GetPixels());
}

TEST_F(HeadlessRenderer, ScreenshotIsAPngOfTheFrame) {
    renderer->Clear(kBlue);
    renderer->FillRect({0, 0, 10, 10}, kRed);
    // The process id in the name keeps test runs going on at the same time out of each other's
    // directory.
    auto dir = std::filesystem::temp_directory_path() / ("tovra_shot_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "shot.png").string();
    ASSERT_TRUE(renderer->SaveScreenshot(path));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Must be fatal: the comparison below reads eight bytes from the vector without checking its
    // length.
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_TRUE(std::equal(signature, signature + 8, bytes.begin()));
    auto shot = ImageCodec::Decode(bytes);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Width(), 1280);
    EXPECT_EQ(shot->Height(), 800);
    EXPECT_EQ(shot->GetPixel(5, 5), kRed);
    EXPECT_EQ(shot->GetPixel(50, 5), kBlue);
    // The directory "missing" was not created, so the file cannot be opened and the call must
    // report it by returning false.
    EXPECT_FALSE(renderer->SaveScreenshot((dir / "missing" / "shot.png").string()));
    std::filesystem::remove_all(dir);
}

TEST_F(HeadlessRenderer, TargetsDrawOffscreenAndReadBack) {
    renderer->Clear(kBlue);
    renderer->PushClip({0, 0, 5, 5});
    ASSERT_TRUE(renderer->BeginTarget(96, 32));
    EXPECT_TRUE(renderer->InTarget());
    EXPECT_EQ(renderer->TargetWidth(), 96);
    EXPECT_FALSE(renderer->CurrentClip()); // the screen's clip does not reach into the target
    renderer->FillRect({0, 0, 32, 32}, kRed);
    renderer->FillRect({32, 0, 32, 32}, Color32{0, 255, 0, 128});
    renderer->FillRect({64, 0, 32, 32}, Color32{255, 0, 0, 128});
    renderer->FillRect({64, 0, 32, 32}, Color32{0, 255, 0, 128});

    // While this target is open, drawing goes to it instead of the 96x32 one, whose fills must
    // still be there when it is ended below.
    ASSERT_TRUE(renderer->BeginTarget(8, 8)); // nested
    renderer->FillRect({0, 0, 8, 8}, Color32::White());
    Texture inner;
    ASSERT_TRUE(renderer->EndTarget(&inner));
    EXPECT_EQ(inner.Width(), 8);
    EXPECT_EQ(inner.GetPixel(7, 7), Color32::White());

    // Starts at a size that does not fit on purpose: EndTarget has to give it the target's 96x32.
    Texture picture(2, 2);
    ASSERT_TRUE(renderer->EndTarget(&picture));
    EXPECT_FALSE(renderer->InTarget());
    ASSERT_EQ(picture.Width(), 96);
    ASSERT_EQ(picture.Height(), 32);
    EXPECT_EQ(picture.GetPixel(3, 3), kRed);
    // Translucent fills over transparent read back as straight alpha, composited with "over":
    // one fill keeps its colour; half green over half red is a third red, two thirds green, 3/4 alpha.
    ExpectColour(picture.GetPixel(40, 3), Color32{0, 255, 0, 128}, 2, "translucent over transparent");
    ExpectColour(picture.GetPixel(80, 3), Color32{85, 170, 0, 191}, 3, "two translucent layers");

    // Back on the screen, its clip applies again and the frame was left alone.
    EXPECT_EQ(*renderer->CurrentClip(), (RectI{0, 0, 5, 5}));
    // The fill is larger than the restored clip, so only pixels 0 to 4 turn white. Blue at (10,10)
    // also shows that the red drawn at that spot in the target did not reach the screen.
    renderer->FillRect({0, 0, 100, 100}, Color32::White());
    Texture frame = renderer->ReadPixels();
    EXPECT_EQ(frame.GetPixel(2, 2), Color32::White());
    EXPECT_EQ(frame.GetPixel(10, 10), kBlue);
    // Both targets are already closed, so there is nothing to end; a target with no width is
    // refused in the same way.
    EXPECT_FALSE(renderer->EndTarget());
    EXPECT_FALSE(renderer->BeginTarget(0, 10));
}

TEST(Renderer, WindowedModeWorksOnTheDummyDriver) {
    // The test environment sets SDL_VIDEODRIVER=dummy; the window falls back to software there.
    RendererOptions options;
    // Half the logical size on both axes, so one window pixel stands for two logical units and no
    // bars are needed.
    options.windowWidth = 640;
    options.windowHeight = 400;
    std::string error;
    auto renderer = Renderer::Create(options, &error);
    ASSERT_TRUE(renderer) << error;
    EXPECT_FALSE(renderer->IsHeadless());
    EXPECT_NE(renderer->WindowId(), 0u);
    renderer->Clear(kBlue);
    renderer->FillRect({0, 0, 640, 400}, kRed); // the top-left quarter of the logical frame
    Texture frame = renderer->ReadPixels();
    EXPECT_EQ(frame.Width(), 640);
    EXPECT_EQ(frame.Height(), 400);
    EXPECT_EQ(frame.GetPixel(100, 100), kRed);
    // This is logical (800,600), outside the filled 640x400 area.
    EXPECT_EQ(frame.GetPixel(400, 300), kBlue);
    PointF logical = renderer->WindowToLogical({320, 200});
    EXPECT_NEAR(logical.x, 640, 1);
    EXPECT_NEAR(logical.y, 400, 1);
    renderer->Present();
}

TEST(Renderer, LetterboxedWindowReadsBackTheFrameOnly) {
    RendererOptions options;
    options.windowWidth = 700; // wider than 16:10: bars of 30 pixels left and right
    options.windowHeight = 400;
    auto renderer = Renderer::Create(options);
    ASSERT_TRUE(renderer);
    renderer->Clear(kBlue);
    renderer->FillRect({0, 0, 1280, 800}, kRed);
    // At a scale of 400 / 800 = 0.5 this strip becomes columns 630 to 639 of the read-back, its
    // right edge.
    renderer->FillRect({1260, 0, 20, 800}, Color32{0, 255, 0, 255});
    Texture frame = renderer->ReadPixels();
    ASSERT_EQ(frame.Width(), 640);
    ASSERT_EQ(frame.Height(), 400);
    // Red in column 0 and green in column 639 show that the read-back starts and ends with the
    // frame and holds no part of the bars.
    EXPECT_EQ(frame.GetPixel(0, 200), kRed);
    EXPECT_EQ(frame.GetPixel(600, 200), kRed);
    EXPECT_EQ(frame.GetPixel(639, 200), (Color32{0, 255, 0, 255}));
    // Window x = 30 is the first column after the left bar, so it maps to logical 0, and y = 200
    // maps to 400.
    PointF left = renderer->WindowToLogical({30, 200});
    EXPECT_NEAR(left.x, 0, 1);
    EXPECT_NEAR(left.y, 400, 1);
}
