/*
 * Checks how the "webcam" setting selects cameras, what frames the synthetic camera makes, how
 * YUYV and MJPEG bytes become RGBA, and how a texture plays a camera. Pictures come from
 * SyntheticWebCam, from bytes written in the test or from a JPEG encoded in it, so no camera
 * hardware is needed. Frames are pulled: TakeFrame is given a time and answers true only when it
 * has a new picture, and the texture changes in its Update.
 */
#include "engine/core/Config.h"
#include "engine/device/SyntheticWebCam.h"
#include "engine/device/V4l2WebCam.h"
#include "engine/device/WebCamDevice.h"
#include "engine/device/WebCamFormats.h"
#include "engine/device/WebCamTexture.h"
#include "engine/render/ImageCodec.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace engine;

namespace {

struct WebCamFixture : ::testing::Test {
    // An override outlives the test that sets it, so without this the next test would start with
    // "none" or a path still in force.
    void TearDown() override { Config::ClearOverrides(); }
};

int Diff(Color32 a, Color32 b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

} // namespace

TEST_F(WebCamFixture, SettingChoosesTheCameras) {
    Config::Override("webcam", "synthetic");
    auto devices = WebCam::Devices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].name, WebCam::kSyntheticName);
    EXPECT_TRUE(devices[0].isFrontFacing);
    EXPECT_TRUE(WebCam::RequestPermission());
    EXPECT_NE(WebCam::Open(""), nullptr);
    EXPECT_EQ(WebCam::Open("/dev/video99"), nullptr); // not in the list

    Config::Override("webcam", "none");
    EXPECT_TRUE(WebCam::Devices().empty());
    EXPECT_FALSE(WebCam::RequestPermission());
    EXPECT_EQ(WebCam::Open(""), nullptr);

    // A path that is no capture device (a plain file here) is no camera; nothing is opened by it.
    Config::Override("webcam", "/etc/hostname");
    EXPECT_TRUE(WebCam::Devices().empty());
}

TEST_F(WebCamFixture, SyntheticFramesAreDeterministicAndMoveWithTime) {
    SyntheticWebCam cam;
    WebCamFrame frame;
    EXPECT_FALSE(cam.TakeFrame(0, frame)); // not started
    // At 10 per second the frame number is the time times 10, rounded down: 0.05 is still frame 0,
    // and 0.25 is frame 2, with frame 1 skipped rather than queued.
    ASSERT_TRUE(cam.Start(64, 48, 10));
    ASSERT_TRUE(cam.TakeFrame(0, frame));
    EXPECT_EQ(frame.width, 64);
    EXPECT_EQ(frame.height, 48);
    ASSERT_EQ(frame.pixels.size(), 64u * 48u);
    EXPECT_FALSE(cam.TakeFrame(0.05, frame)) << "still frame 0 at 10 per second";
    ASSERT_TRUE(cam.TakeFrame(0.25, frame));

    std::vector<Color32> expected;
    SyntheticWebCam::Draw(2, 64, 48, expected);
    EXPECT_EQ(frame.pixels, expected);
    std::vector<Color32> frame0;
    SyntheticWebCam::Draw(0, 64, 48, frame0);
    EXPECT_NE(frame0, expected) << "the square moves";

    // The square sits where the frame says, white on the bars.
    const int side = SyntheticWebCam::SquareSide(48), x = SyntheticWebCam::SquareX(2, 64, 48);
    // The index is the middle row, then half a side in from the square's left edge, so it lands
    // inside the square.
    EXPECT_EQ(expected[(48 / 2) * 64 + x + side / 2], Color32::White());
    cam.Stop();
    EXPECT_FALSE(cam.TakeFrame(1, frame));
}

TEST_F(WebCamFixture, YuyvConvertsWithBt601AndHonoursTheStride) {
    // Two rows of two pixels, 2 bytes of padding per row: black/white, then red-ish/blue-ish pairs.
    const std::uint8_t bytes[] = {16, 128, 235, 128, 0xEE, 0xEE, // Y0 U Y1 V + padding
                                  81, 90,  41,  240, 0xEE, 0xEE};
    WebCamFrame f;
    // Each row uses 4 bytes, 2 per pixel, and the next one starts at byte 6; a converter that
    // ignored the stride would read the 0xEE padding as pixels.
    ASSERT_TRUE(WebCamFormats::YuyvToRgba(bytes, 2, 2, 6, f));
    ASSERT_EQ(f.pixels.size(), 4u);
    EXPECT_EQ(f.pixels[0], (Color32{0, 0, 0, 255}));
    EXPECT_EQ(f.pixels[1], (Color32{255, 255, 255, 255}));
    // Y 81, U 90, V 240 is BT.601 red; the pair shares its chroma.
    EXPECT_LE(Diff(f.pixels[2], Color32{255, 0, 0, 255}), 2);
    // Y 41 with the same chroma gives red of about 1.164 * 25 + 1.596 * 112 = 208, while green
    // comes out below zero.
    EXPECT_EQ(f.pixels[3].a, 255);
    EXPECT_GT(f.pixels[3].r, f.pixels[3].g);

    // The buffer needs 6 + 4 = 10 bytes. The cases are 9 bytes, an odd width (its 6-byte rows do
    // fit, but pixels come in pairs), a stride shorter than a row, and no width.
    struct Bad {
        std::size_t size;
        int width, height, stride;
    };
    // The last row needs no padding, but all of its pixels.
    for (Bad b : {Bad{sizeof(bytes) - 3, 2, 2, 6}, Bad{sizeof(bytes), 3, 2, 6}, Bad{sizeof(bytes), 2, 2, 3},
                  Bad{sizeof(bytes), 0, 2, 0}})
        EXPECT_FALSE(WebCamFormats::YuyvToRgba(std::span(bytes, b.size), b.width, b.height, b.stride, f))
            << b.size << " " << b.width << " " << b.stride;
}

TEST_F(WebCamFixture, MjpegDecodesWithAndWithoutItsHuffmanTables) {
    Texture picture(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            picture.SetPixel(
                x, y, Color32{static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 16), 90, 255});
    auto jpeg = ImageCodec::EncodeJPG(picture, 90);
    ASSERT_GT(jpeg.size(), 4u);

    WebCamFrame whole;
    ASSERT_TRUE(WebCamFormats::MjpegToRgba(jpeg, whole));
    EXPECT_EQ(whole.width, 32);
    EXPECT_EQ(whole.height, 16);

    // A camera's frame: the same picture with its DHT segments cut out, coded with the standard tables.
    std::vector<std::uint8_t> bare(jpeg.begin(), jpeg.begin() + 2);
    // Walks the segments after the two-byte start marker. A segment is FF, a marker and a
    // big-endian length that counts its own two bytes but not the marker, so a length of 31 moves
    // on by 33. C4 is a Huffman table; DA starts the scan, whose data has no such lengths, so the
    // walk ends there.
    std::size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != 0xDA) {
        std::size_t len = (jpeg[i + 2] << 8) | jpeg[i + 3];
        if (jpeg[i + 1] != 0xC4) bare.insert(bare.end(), jpeg.begin() + i, jpeg.begin() + i + 2 + len);
        i += 2 + len;
    }
    bare.insert(bare.end(), jpeg.begin() + i, jpeg.end());
    ASSERT_LT(bare.size(), jpeg.size()) << "the encoder wrote tables to cut";
    WebCamFrame fromBare;
    ASSERT_TRUE(WebCamFormats::MjpegToRgba(bare, fromBare));
    EXPECT_EQ(fromBare.pixels, whole.pixels);

    const std::uint8_t notJpeg[] = {0x89, 'P', 'N', 'G', 0, 0};
    EXPECT_FALSE(WebCamFormats::MjpegToRgba(notJpeg, fromBare));
}

TEST_F(WebCamFixture, TextureTakesFramesOnlyWhilePlaying) {
    engine::testing::Harness h;
    Config::Override("webcam", "synthetic");
    WebCamTexture cam("", 160, 120, 30);
    cam.Update();
    EXPECT_EQ(cam.width(), 0);
    cam.Play();
    ASSERT_TRUE(cam.isPlaying());
    cam.Update();
    EXPECT_EQ(cam.width(), 160);
    EXPECT_EQ(cam.height(), 120);
    auto first = cam.GetPixels();

    // Half a second is 15 frames at 30 per second, so a new picture is due.
    h.StepSeconds(0.5);
    cam.Update();
    EXPECT_NE(cam.GetPixels(), first);

    cam.Pause();
    auto paused = cam.GetPixels();
    h.StepSeconds(0.5);
    cam.Update();
    EXPECT_EQ(cam.GetPixels(), paused);
    EXPECT_TRUE(cam.isPlaying());

    cam.Stop();
    EXPECT_FALSE(cam.isPlaying());
    h.StepSeconds(0.5);
    cam.Update();
    EXPECT_EQ(cam.GetPixels(), paused) << "the last picture stays";

    Config::Override("webcam", "none");
    WebCamTexture none;
    none.Play();
    EXPECT_FALSE(none.isPlaying());
}

TEST_F(WebCamFixture, AV4l2CameraThatCannotOpenDeliversNothingAndStopsCleanly) {
    Log::ClearCapture();
    V4l2WebCam cam("/dev/video-missing");
    EXPECT_FALSE(V4l2WebCam::IsCaptureDevice("/dev/video-missing"));
    ASSERT_TRUE(cam.Start(640, 480, 30)) << "opening happens on the worker";
    WebCamFrame frame;
    // The warning comes from the worker thread, so this polls for up to 200 * 5 ms, one second,
    // and leaves as soon as it appears.
    for (int i = 0; i < 200 && !Log::Contains("/dev/video-missing cannot be opened", LogLevel::Warning); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(Log::Contains("/dev/video-missing cannot be opened", LogLevel::Warning));
    EXPECT_FALSE(cam.TakeFrame(0, frame));
    cam.Stop();
    cam.Stop(); // twice is harmless
}
