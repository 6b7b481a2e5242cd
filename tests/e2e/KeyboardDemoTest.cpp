// The keyboard demo scene played by the tovra program: fields filled by clicking the keys of the
// app's own keyboard.
#include "RunFolder.h"
#include "TovraProcess.h"

#include <gtest/gtest.h>

#include <sstream>

using e2e::Near;
using engine::Color32;

namespace {

constexpr int kTolerance = 8;

// Clicks of the keys that type the text, on the named panel of the keyboard.
std::string Keys(const std::string& panel, const std::vector<std::string>& keys) {
    std::ostringstream s;
    for (const auto& k : keys)
        s << "click Canvas/Keyboard/" << panel << "/Key_" << k << "\n";
    return s.str();
}

} // namespace

TEST(KeyboardDemo, FieldsFilledFromTheOnScreenKeyboardShowTheirTextsAndTheKeyboard) {
    e2e::RunFolder folder("keyboard");
    const std::string letters = folder.Shot("letters.png");
    const std::string numbers = folder.Shot("numbers.png");
    std::ostringstream script;
    script << "wait 0.2\n"
           << "click Canvas/IdentityField\n"
           << "wait 0.4\n"
           << Keys("Numbers", {"0", "8", "0", "1", "1", "9", "9", "9", "1", "2", "3", "4", "5", "6"})
           << "expect-text Canvas/IdentityField/Text \"0801-1999-12345\"\n"
           << "shot " << numbers << "\n"
           << Keys("Numbers", {"Enter"}) << "wait 0.4\n"
           << "click Canvas/NameField\n"
           << "wait 0.4\n"
           // Shift once: one capital. A digit key is greyed in a name and types nothing. A long press on
           // a vowel opens its accents; the finger slides onto one and lifts there.
           << Keys("Letters", {"Shift", "a", "n", "a", "7", "Space", "Shift", "m", "a", "r"})
           << "down Canvas/Keyboard/Letters/Key_i\n"
           << "wait 0.4\n"
           << "down Canvas/Keyboard/Letters/Key_i/Popup/Accent_í\n"
           << "wait 0.1\n"
           << "up Canvas/Keyboard/Letters/Key_i/Popup/Accent_í\n"
           << "wait 0.3\n"
           << Keys("Letters", {"a", "Space", "p", "e", "x", "Backspace", "ñ", "a"})
           << "expect-text Canvas/NameField/Text \"Ana María peña\"\n"
           << "wait 0.1\n"
           << "shot " << letters << "\n"
           << Keys("Letters", {"Enter"}) << "wait 0.4\n"
           << "click Canvas/PhoneField\n"
           << "wait 0.4\n"
           << Keys("Numbers", {"9", "8", "7", "6", "5", "4", "3", "2", "Enter"}) << "wait 0.4\n"
           << "expect-text Canvas/PhoneField/Text \"98765432\"\n"
           << "expect-text Canvas/IdentityField/Placeholder \"0801-1999-12345\"\n"
           << "quit\n";
    auto run = e2e::RunTovra({"--headless", "--data-dir", (folder.path() / "data").string(), "--scene",
                              "Keyboard Demo", "--script", folder.Script(script.str())},
                             folder.path() / "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;

    auto pad = folder.Load("numbers.png");
    auto board = folder.Load("letters.png");
    const Color32 white{255, 255, 255, 255}, vowel{255, 255, 204, 255};
    const Color32 background{0x1d, 0x27, 0x33, 255};
    // The letters fill the bottom of the screen: a white q at the left of the top row, a pale yellow
    // a under it, key faces as tall as a finger.
    EXPECT_TRUE(Near(board.GetPixel(40, 470), white, kTolerance));
    EXPECT_TRUE(Near(board.GetPixel(40, 560), vowel, kTolerance));
    int tall = 0;
    for (int y = 440; y < 800; ++y)
        tall +=
            Near(board.GetPixel(40, y), white, kTolerance) || Near(board.GetPixel(40, y), vowel, kTolerance);
    EXPECT_GT(tall, 200);
    // The numeric pad is only four keys wide: the left of the screen's bottom shows the background.
    EXPECT_TRUE(Near(pad.GetPixel(40, 700), background, kTolerance));
    EXPECT_FALSE(Near(pad.GetPixel(640, 700), background, kTolerance));
}
