// The wheels demo scene played by the tovra program: a day wheel turned by a drag, and a municipality
// picked from the suggestions that the app's own keyboard brings up.
#include "RunFolder.h"
#include "TovraProcess.h"

#include <gtest/gtest.h>

#include <sstream>

using e2e::Near;
using engine::Color32;

namespace {

constexpr int kTolerance = 8;

std::string Keys(const std::vector<std::string>& keys) {
    std::ostringstream s;
    for (const auto& k : keys)
        s << "click Canvas/Keyboard/Letters/Key_" << k << "\n";
    return s.str();
}

} // namespace

TEST(WheelsDemo, ADraggedWheelRestsOnAnItemAndATypedMunicipalityIsPickedFromItsSuggestions) {
    e2e::RunFolder folder("wheels");
    const std::string before = folder.Shot("before.png");
    const std::string turned = folder.Shot("turned.png");
    const std::string rested = folder.Shot("rested.png");
    const std::string suggested = folder.Shot("suggested.png");
    std::ostringstream script;
    script << "wait 0.2\n"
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
    auto run = e2e::RunTovra({"--headless", "--data-dir", (folder.path() / "data").string(), "--scene",
                              "Wheels Demo", "--script", folder.Script(script.str())},
                             folder.path() / "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;

    auto first = folder.Load("before.png");
    auto moved = folder.Load("turned.png");
    auto still = folder.Load("rested.png");
    auto listed = folder.Load("suggested.png");
    // The day wheel's centre band (screen x 90..190, y 270..330): another number after the drag, and
    // the same one half a second later, the wheel having come to rest on an item.
    int changed = 0, drifted = 0;
    for (int y = 272; y < 328; ++y)
        for (int x = 92; x < 188; ++x) {
            changed += !Near(first.GetPixel(x, y), moved.GetPixel(x, y), kTolerance);
            drifted += !Near(moved.GetPixel(x, y), still.GetPixel(x, y), kTolerance);
        }
    EXPECT_GT(changed, 40);
    EXPECT_EQ(drifted, 0);
    // The suggestions stand under the field, pale on the dark background, one per 56 pixels.
    const Color32 pale{0xe8, 0xee, 0xf5, 255}, background{0x1d, 0x27, 0x33, 255};
    EXPECT_TRUE(Near(first.GetPixel(666, 212), background, kTolerance));
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(Near(listed.GetPixel(666, 212 + 56 * row), pale, kTolerance)) << row;
}
