// The photo demo scene played by the tovra program itself on the synthetic camera, with pictures
// taken at chosen moments of the countdown.
#include "RunFolder.h"
#include "TovraProcess.h"

#include <gtest/gtest.h>

#include <sstream>

using engine::Color32;

namespace {

// Where the camera picture sits on the 1280x800 screen.
constexpr int kLeft = 120, kTop = 180, kRight = 760, kBottom = 660;

int Count(const engine::Texture& t, const std::function<bool(Color32)>& match) {
    int n = 0;
    for (int y = kTop; y < kBottom; ++y)
        for (int x = kLeft; x < kRight; ++x)
            n += match(t.GetPixel(x, y));
    return n;
}

bool CounterYellow(Color32 c) {
    return c.r > 235 && c.g > 190 && c.g < 225 && c.b > 80 && c.b < 125;
}

bool SamePicture(const engine::Texture& a, const engine::Texture& b) {
    for (int y = kTop; y < kBottom; ++y)
        for (int x = kLeft; x < kRight; ++x)
            if (!(a.GetPixel(x, y) == b.GetPixel(x, y))) return false;
    return true;
}

} // namespace

TEST(PhotoDemo, LivePictureCountdownFlashAndFrozenPhoto) {
    e2e::RunFolder folder("photodemo");
    // The narration asks for the photo half a second after the picture runs; the welcome and a
    // second's pause later the numbers come at about 1.55, 2.55 and 3.55 s, the shutter at 4.55 s.
    std::ostringstream script;
    script << "wait 1.0\n"
           << "shot " << folder.Shot("1_live.png") << "\n"
           << "wait 0.3\n"
           << "shot " << folder.Shot("2_live.png") << "\n"
           << "wait 0.7\n"
           << "shot " << folder.Shot("3_three.png") << "\n"
           << "expect-text Canvas/Screen/Photo/Counter 3\n"
           << "wait 2.65\n"
           << "shot " << folder.Shot("4_flash.png") << "\n"
           << "wait 1.35\n"
           << "shot " << folder.Shot("5_photo.png") << "\n"
           << "wait 1.0\n"
           << "shot " << folder.Shot("6_photo.png") << "\n"
           << "expect-text Canvas/Screen/Photo/Counter \"\"\n"
           << "quit\n";
    auto run = e2e::RunTovra({"--headless", "--data-dir", (folder.path() / "data").string(), "--scene",
                              "Photo Demo", "--script", folder.Script(script.str())},
                             folder.path() / "output.txt", 60, {"TOVRA_WEBCAM=synthetic"});
    ASSERT_EQ(run.status, 0) << run.output;
    auto grey = [](Color32 c) { return c.r == c.g && c.g == c.b; };

    // The live picture: the test bars, with the square moving between two pictures.
    auto live1 = folder.Load("1_live.png"), live2 = folder.Load("2_live.png");
    EXPECT_EQ(live1.GetPixel(kLeft + 10, kTop + 10), (Color32{192, 192, 192, 255}));
    EXPECT_EQ(live1.GetPixel(kRight - 10, kTop + 10), (Color32{0, 0, 192, 255}));
    EXPECT_FALSE(SamePicture(live1, live2));
    EXPECT_EQ(Count(live1, CounterYellow), 0) << "no number before the countdown";

    // The first number over the picture.
    EXPECT_GT(Count(folder.Load("3_three.png"), CounterYellow), 1000);

    // The flash whitens the picture: the blue bar is no longer pure blue.
    auto flash = folder.Load("4_flash.png");
    Color32 blue = flash.GetPixel(kRight - 10, kTop + 10);
    EXPECT_GT(blue.r, 60);
    EXPECT_GT(blue.g, 60);

    // The photo: the counter gone, the flash faded, the picture still (it no longer follows the camera).
    auto photo1 = folder.Load("5_photo.png"), photo2 = folder.Load("6_photo.png");
    EXPECT_TRUE(SamePicture(photo1, photo2));
    EXPECT_EQ(Count(photo1, CounterYellow), 0);
    EXPECT_TRUE(grey(photo1.GetPixel(kLeft + 10, kTop + 10)));
    EXPECT_NEAR(photo1.GetPixel(kLeft + 10, kTop + 10).r, 192, 3);
    EXPECT_NEAR(photo1.GetPixel(kRight - 10, kTop + 10).b, 192, 3);
    EXPECT_LT(photo1.GetPixel(kRight - 10, kTop + 10).r, 10);
}
