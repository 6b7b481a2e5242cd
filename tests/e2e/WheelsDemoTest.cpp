// The wheels demo scene played by the tovra program: a day wheel turned by a drag, and a municipality
// picked from the suggestions that the app's own keyboard brings up.
#include "TovraProcess.h"
#include "engine/render/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using engine::Color32;

namespace {

bool Near(Color32 a, Color32 b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string Keys(const std::vector<std::string>& keys) {
    std::ostringstream s;
    for (const auto& k : keys)
        s << "click Canvas/Keyboard/Letters/Key_" << k << "\n";
    return s.str();
}

} // namespace

TEST(WheelsDemo, ADraggedWheelRestsOnAnItemAndATypedMunicipalityIsPickedFromItsSuggestions) {
    fs::path dir;
    {
        std::string pattern = (fs::temp_directory_path() / "tovra-wheels-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
    }
    // TOVRA_WHEELS_DEMO_SHOTS keeps the pictures in a folder of one's choice, to look at them.
    const char* keep = std::getenv("TOVRA_WHEELS_DEMO_SHOTS");
    fs::path shots = keep ? fs::path(keep) : dir;
    fs::create_directories(shots);
    const std::string before = (shots / "before.png").string();
    const std::string turned = (shots / "turned.png").string();
    const std::string rested = (shots / "rested.png").string();
    const std::string suggested = (shots / "suggested.png").string();
    std::ofstream(dir / "script.txt")
        << "wait 0.2\n"
        << "shot " << before
        << "\n"
        // No date stored: the day wheel shows 31; 2 stands two items above it. Dragging 31 up there
        // turns the wheel by two items.
        << "drag Canvas/Days/Items/Item_31 Canvas/Days/Items/Item_2\n"
        << "wait 1.5\n"
        << "shot " << turned << "\n"
        << "wait 0.5\n"
        << "shot " << rested << "\n"
        << "click Canvas/MunicipalityField\n"
        << "wait 0.4\n"
        << Keys({"s", "a", "n"}) << "expect-text Canvas/MunicipalityField/Text \"san\"\n"
        << "expect-text Canvas/Suggestions/Suggestion(Clone)/Label \"San Francisco\"\n"
        << "wait 0.1\n"
        << "shot " << suggested << "\n"
        << Keys({"Space", "j", "e", "r"})
        << "expect-text Canvas/Suggestions/Suggestion(Clone)/Label \"San Jerónimo\"\n"
        << "wait 0.1\n"
        << "click Canvas/Suggestions/Suggestion(Clone)\n"
        << "expect-text Canvas/MunicipalityField/Text \"San Jerónimo\"\n"
        << Keys({"Enter"}) << "wait 0.4\n"
        << "expect-text Canvas/MunicipalityField/Text \"San Jerónimo\"\n"
        << "quit\n";
    auto run = e2e::RunTovra({"--headless", "--data-dir", (dir / "data").string(), "--scene", "Wheels Demo",
                              "--script", (dir / "script.txt").string()},
                             dir / "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;

    auto first = engine::ImageCodec::LoadFile(before);
    auto moved = engine::ImageCodec::LoadFile(turned);
    auto still = engine::ImageCodec::LoadFile(rested);
    auto listed = engine::ImageCodec::LoadFile(suggested);
    ASSERT_TRUE(first && moved && still && listed);
    // The day wheel's centre band (screen x 90..190, y 270..330): another number after the drag, and
    // the same one half a second later, the wheel having come to rest on an item.
    int changed = 0, drifted = 0;
    for (int y = 272; y < 328; ++y)
        for (int x = 92; x < 188; ++x) {
            changed += !Near(first->GetPixel(x, y), moved->GetPixel(x, y));
            drifted += !Near(moved->GetPixel(x, y), still->GetPixel(x, y));
        }
    EXPECT_GT(changed, 40);
    EXPECT_EQ(drifted, 0);
    // The suggestions stand under the field, pale on the dark background, one per 56 pixels.
    const Color32 pale{0xe8, 0xee, 0xf5, 255}, background{0x1d, 0x27, 0x33, 255};
    EXPECT_TRUE(Near(first->GetPixel(666, 212), background));
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(Near(listed->GetPixel(666, 212 + 56 * row), pale)) << row;
}
