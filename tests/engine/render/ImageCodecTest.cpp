/*
 * Checks PNG and JPEG encoding and decoding, in memory and through files. PNG must return each
 * pixel exactly; JPEG is lossy, so it is compared with a tolerance on flat areas. The failure
 * tests feed broken, foreign or forged data and expect a refusal, most of them with a logged error
 * and an untouched target texture. Two generated pictures serve as input throughout.
 */
#include "engine/render/ImageCodec.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using engine::Color32;
using engine::ImageCodec;
using engine::Texture;

namespace {

// Distinct colours and alphas in every pixel, so a swapped channel or row shows.
Texture Pattern(int w, int h) {
    // The casts wrap modulo 256, so red at x 7 is 259 - 256 = 3. Alpha falls by 7 a column and is
    // still 143 at the last column of a 17 pixel wide picture.
    Texture t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t.SetPixel(x, y,
                       Color32{static_cast<std::uint8_t>(x * 37), static_cast<std::uint8_t>(y * 53),
                               static_cast<std::uint8_t>((x + y) * 11),
                               static_cast<std::uint8_t>(255 - x * 7)});
    return t;
}

// Large flat areas: what JPEG reproduces closely.
Texture Quadrants(int w, int h) {
    Texture t(w, h);
    const Color32 colours[4] = {
        {200, 30, 30, 255}, {30, 200, 30, 255}, {30, 30, 200, 255}, {220, 220, 40, 255}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t.SetPixel(x, y, colours[(y >= h / 2) * 2 + (x >= w / 2)]);
    return t;
}

std::filesystem::path TempDir() {
    // The process id keeps test runs that happen at the same time out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("tovra_codec_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

TEST(ImageCodec, PngRoundTripIsExactIncludingAlpha) {
    // Unequal sides make swapped dimensions show up.
    Texture original = Pattern(17, 9);
    std::vector<std::uint8_t> png = ImageCodec::EncodePNG(original);
    ASSERT_GT(png.size(), 8u);
    // A PNG file starts with the byte 0x89 followed by the letters "PNG".
    EXPECT_EQ(png[0], 0x89);
    EXPECT_EQ(png[1], 'P');
    auto decoded = ImageCodec::Decode(png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Width(), 17);
    EXPECT_EQ(decoded->Height(), 9);
    EXPECT_EQ(decoded->GetPixels(), original.GetPixels());
}

TEST(ImageCodec, JpegAtQuality75KeepsSizeAndColours) {
    Texture original = Quadrants(64, 48);
    std::vector<std::uint8_t> jpg = ImageCodec::EncodeJPG(original, 75);
    ASSERT_GT(jpg.size(), 2u);
    // FF D8 is the start-of-image marker that opens a JPEG.
    EXPECT_EQ(jpg[0], 0xFF);
    EXPECT_EQ(jpg[1], 0xD8);
    auto decoded = ImageCodec::Decode(jpg);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->Width(), 64);
    ASSERT_EQ(decoded->Height(), 48);
    // One sample in each quadrant, 8 or more pixels from the borders between colours, where JPEG
    // smears them.
    for (auto [x, y] : {std::pair{8, 8}, {56, 8}, {8, 40}, {56, 40}}) {
        Color32 want = original.GetPixel(x, y), got = decoded->GetPixel(x, y);
        EXPECT_NEAR(got.r, want.r, 12) << x << "," << y;
        EXPECT_NEAR(got.g, want.g, 12) << x << "," << y;
        EXPECT_NEAR(got.b, want.b, 12) << x << "," << y;
        EXPECT_EQ(got.a, 255);
    }
    // Alpha is dropped, the colour kept.
    Texture translucent(16, 16, Color32{200, 30, 30, 40});
    auto flat = ImageCodec::Decode(ImageCodec::EncodeJPG(translucent, 75));
    ASSERT_TRUE(flat);
    EXPECT_NEAR(flat->GetPixel(8, 8).r, 200, 12);
    EXPECT_EQ(flat->GetPixel(8, 8).a, 255);
    // Lower quality gives fewer bytes: the setting reaches the encoder.
    EXPECT_LT(ImageCodec::EncodeJPG(Pattern(64, 48), 10).size(),
              ImageCodec::EncodeJPG(Pattern(64, 48), 95).size());
}

TEST(ImageCodec, LoadImageResizesTheTextureToThePicture) {
    // The starting size is deliberately wrong, so the test passes only if loading replaces it.
    Texture target(2, 2, Color32::White());
    Texture picture = Pattern(30, 20);
    ASSERT_TRUE(ImageCodec::LoadImage(target, ImageCodec::EncodePNG(picture)));
    EXPECT_EQ(target.Width(), 30);
    EXPECT_EQ(target.Height(), 20);
    EXPECT_EQ(target.GetPixels(), picture.GetPixels());
}

TEST(ImageCodec, BadDataFailsAndLeavesTheTextureAlone) {
    engine::Log::ClearCapture();
    std::vector<std::uint8_t> png = ImageCodec::EncodePNG(Pattern(8, 8));
    // The first half keeps a correct signature and header, so the failure has to come from the
    // missing image data.
    std::vector<std::uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
    std::vector<std::uint8_t> garbage{'h', 'e', 'l', 'l', 'o', 0, 1, 2, 3, 4, 5, 6};
    std::string bmpHeader = "BM";
    std::vector<std::uint8_t> notPngOrJpeg(bmpHeader.begin(), bmpHeader.end());
    // Padded to 64 bytes so that the data is not refused merely for being short; the first bytes
    // match neither format.
    notPngOrJpeg.resize(64);
    for (const auto& bytes : {std::vector<std::uint8_t>{}, truncated, garbage, notPngOrJpeg}) {
        Texture target(2, 2, Color32::White());
        EXPECT_FALSE(ImageCodec::LoadImage(target, bytes));
        // Both size and content are checked, since a failed load must not leave a half-written
        // texture.
        EXPECT_EQ(target.Width(), 2);
        EXPECT_EQ(target.GetPixel(1, 1), Color32::White());
    }
    EXPECT_TRUE(engine::Log::Contains("ImageCodec", engine::LogLevel::Error));
    // A texture without pixels encodes to an empty vector.
    EXPECT_TRUE(ImageCodec::EncodePNG(Texture()).empty());
}

TEST(ImageCodec, FilesRoundTripAndMissingFilesFail) {
    auto dir = TempDir();
    std::string path = (dir / "picture.png").string();
    Texture original = Pattern(12, 7);
    ASSERT_TRUE(ImageCodec::SavePNG(original, path));
    // No temporary file may stay beside the picture after a successful save.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    auto loaded = ImageCodec::LoadFile(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetPixels(), original.GetPixels());

    ASSERT_TRUE(ImageCodec::SaveJPG(original, (dir / "picture.jpg").string(), 80));
    auto jpg = ImageCodec::LoadFile((dir / "picture.jpg").string());
    ASSERT_TRUE(jpg);
    EXPECT_EQ(jpg->Width(), 12);

    EXPECT_FALSE(ImageCodec::LoadFile((dir / "missing.png").string()));
    // The parent folders do not exist; saving reports failure and does not create them.
    EXPECT_FALSE(ImageCodec::SavePNG(original, (dir / "no" / "such" / "dir.png").string()));
    std::filesystem::remove_all(dir);
}

TEST(ImageCodec, HugeDimensionsInTheHeaderAreRefusedBeforeDecoding) {
    engine::Log::ClearCapture();
    std::vector<std::uint8_t> png = ImageCodec::EncodePNG(Pattern(4, 4));
    // IHDR width at offset 16, big-endian: claim 100000 x 100000.
    for (int at : {16, 20}) {
        // The four bytes are 0x000186A0: 65536 + 0x86 * 256 + 0xA0 = 65536 + 34304 + 160 = 100000.
        // The height follows at offset 20. The chunk's checksum is left as it was, and the message
        // expected is still the one about size.
        png[at] = 0x00;
        png[at + 1] = 0x01;
        png[at + 2] = 0x86;
        png[at + 3] = 0xA0;
    }
    EXPECT_FALSE(ImageCodec::Decode(png));
    EXPECT_TRUE(engine::Log::Contains("100000x100000 is too large", engine::LogLevel::Error));

    std::vector<std::uint8_t> jpg = ImageCodec::EncodeJPG(Quadrants(16, 16), 75);
    // FF C0 marks the frame header of a baseline JPEG, which holds the dimensions.
    const std::uint8_t baseline[2] = {0xFF, 0xC0};
    auto sof = std::search(jpg.begin(), jpg.end(), std::begin(baseline), std::end(baseline));
    // Must hold before the writes below, which go through this iterator.
    ASSERT_NE(sof, jpg.end());
    // Frame header: marker, length (2), precision (1), height (2), width (2).
    *(sof + 5) = 0xFF;
    *(sof + 6) = 0xFF;
    *(sof + 7) = 0xFF;
    *(sof + 8) = 0xFF;
    // 65535 is the largest value the two-byte fields can hold.
    EXPECT_FALSE(ImageCodec::Decode(jpg));
    EXPECT_TRUE(engine::Log::Contains("65535x65535 is too large", engine::LogLevel::Error));
}
