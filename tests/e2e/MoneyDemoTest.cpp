// The money demo scene played by the tovra program itself: an amount the teller machine cannot pay
// is refused, one it can is paid out bill by bill, a bill goes into the wallet and a coin into the
// piggy bank, and two quiz answers are scored.
#include "RunFolder.h"
#include "TovraProcess.h"

#include <gtest/gtest.h>

#include <sstream>

using e2e::Near;
using engine::Color32;

namespace {

constexpr int kTolerance = 10;

const Color32 kBackground{0x20, 0x32, 0x3f, 255};
const Color32 kPanel{0x3b, 0x55, 0x66, 255};
const Color32 kDisplay{0x10, 0x20, 0x2a, 255};
const Color32 kYes{0x6c, 0xc2, 0x6a, 255};
// Screen points: the right end of the amount display, the paper of a bill lying in the slot, the
// 50 coin, the first question's "Sí".
constexpr int kDigits[] = {330, 195};
constexpr int kBillPaper[] = {300, 600};
constexpr int kCoin50[] = {550, 395};
constexpr int kFirstYes[] = {945, 240};

} // namespace

TEST(MoneyDemo, TheTellerPaysOnlyWhatItCanBillByBillAndTheQuizKeepsTheScore) {
    e2e::RunFolder folder("money");
    std::ostringstream script;
    script << "wait 0.5\n"
           << "shot " << folder.Shot("1_start.png") << "\n"
           << "# 150 is no multiple of 20: refused, the display is emptied\n"
           << "click Canvas/Teclado/Tecla1\nclick Canvas/Teclado/Tecla5\nclick Canvas/Teclado/Tecla0\n"
           << "expect-text Canvas/Pantalla/Monto 150\n"
           << "click Canvas/Teclado/Aceptar\n"
           << "until-active Canvas/CajeroNo 2\n"
           << "wait 0.3\n"
           << "shot " << folder.Shot("2_refused.png") << "\n"
           << "# 360 is paid: 200, 100 and three 20s, half a second apart\n"
           << "click Canvas/Teclado/Tecla3\nclick Canvas/Teclado/Tecla6\nclick Canvas/Teclado/Tecla0\n"
           << "click Canvas/Teclado/Aceptar\n"
           << "until-active Canvas/CajeroBien 2\n"
           << "wait 0.3\n"
           << "shot " << folder.Shot("3_first_bill.png") << "\n"
           << "wait 2.6\n"
           << "expect-log paid out 5 bills\n"
           << "expect-text Canvas/Pantalla/Monto 360\n"
           << "shot " << folder.Shot("4_paid.png") << "\n"
           << "drag Canvas/Ranura/Billete200(Clone) Canvas/Billetera\n"
           << "until-active Canvas/BilleteraBien 2\n"
           << "drag Canvas/Moneda50 Canvas/Cochinito\n"
           << "until-active Canvas/CochinitoBien 2\n"
           << "# right, then wrong\n"
           << "click Canvas/Respuestas1/Si\n"
           << "click Canvas/Respuestas2/Si\n"
           << "until-active Canvas/RespuestaMal 2\n"
           << "expect-text Canvas/PuntosValor 10\n"
           << "expect-text Canvas/CorrectasValor 1\n"
           << "expect-text Canvas/IncorrectasValor 1\n"
           << "wait 0.3\n"
           << "shot " << folder.Shot("5_answered.png") << "\n"
           << "quit\n";
    auto run = e2e::RunTovra({"--headless", "--data-dir", (folder.path() / "data").string(), "--scene",
                              "Money Demo", "--script", folder.Script(script.str())},
                             folder.path() / "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[Error]"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("[Warning]"), std::string::npos) << run.output;
    auto at = [](const engine::Texture& t, const int* p) { return t.GetPixel(p[0], p[1]); };

    auto start = folder.Load("1_start.png");
    const Color32 slot = at(start, kBillPaper);
    EXPECT_FALSE(Near(slot, {0x78, 0xbe, 0x78, 255}, 30));
    EXPECT_GT(at(start, kCoin50).r, 200);
    EXPECT_TRUE(Near(at(start, kFirstYes), kYes, kTolerance));

    // Refused: the display is empty again and nothing came out.
    auto refused = folder.Load("2_refused.png");
    EXPECT_TRUE(Near(at(refused, kDigits), kDisplay, kTolerance));
    EXPECT_TRUE(Near(at(refused, kBillPaper), slot, kTolerance));

    // The first bill (a 200, blue-green) is out while the rest still come; at the end a green 20
    // lies on top.
    const Color32 first = at(folder.Load("3_first_bill.png"), kBillPaper);
    EXPECT_GT(first.b, first.r + 40);
    const Color32 last = at(folder.Load("4_paid.png"), kBillPaper);
    EXPECT_GT(last.g, last.r + 40);
    EXPECT_GT(last.g, last.b + 40);

    // The coin is in the piggy bank, the first question's answers are gone.
    auto answered = folder.Load("5_answered.png");
    EXPECT_TRUE(Near(at(answered, kCoin50), kBackground, kTolerance));
    EXPECT_TRUE(Near(at(answered, kFirstYes), kPanel, kTolerance));
}
