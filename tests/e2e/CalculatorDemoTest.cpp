// The calculator demo scene played by the tovra program: a price and a time typed on the app's
// keyboard give the savings rates, and typed incomes and expenses are added up, all in lempiras.
#include "RunFolder.h"
#include "TovraProcess.h"

#include <gtest/gtest.h>

#include <sstream>

using e2e::Near;
using engine::Color32;

namespace {

constexpr int kTolerance = 8;

// The money format of the app's culture: "L", a no-break space, grouped digits and the cents.
std::string Lempiras(const std::string& amount) {
    return "L\xC2\xA0" + amount;
}

// Taps an amount or a field, types the digits on the numeric pad and ends with enter.
std::string Type(const std::string& field, const std::string& digits) {
    std::ostringstream s;
    s << "click Canvas/Pantalla/" << field << "\nwait 0.6\n";
    for (char d : digits)
        s << "click Canvas/Keyboard/Numbers/Key_" << d << "\n";
    s << "click Canvas/Keyboard/Numbers/Key_Enter\nwait 0.8\n";
    return s.str();
}

std::string Expect(const std::string& path, const std::string& text) {
    return "expect-text Canvas/Pantalla/" + path + " \"" + text + "\"\n";
}

} // namespace

TEST(CalculatorDemo, TypedAmountsGiveTheSavingsRatesAndTheBudgetSumsInLempiras) {
    e2e::RunFolder folder("calculator");
    const std::string shot = folder.Shot("calculators.png");
    std::ostringstream script;
    script << "wait 0.2\n"
           << "shot " << folder.Shot("start.png") << "\n"
           << Type("Precio", "1200") << Expect("Precio/Valor", Lempiras("1,200.00")) << Type("Tiempo", "12")
           << "click Canvas/Pantalla/Meses\n"
           << "click Canvas/Pantalla/Calcular\n"
           // The month of 30.4167 days must not push the monthly rate up to 101.
           << Expect("PorDia", Lempiras("4.00")) << Expect("PorSemana", Lempiras("24.00"))
           << Expect("PorMes", Lempiras("100.00")) << Expect("PorAnio", "")
           << "click Canvas/Pantalla/Semanas\n"
           << "click Canvas/Pantalla/Calcular\n"
           << Expect("PorDia", Lempiras("15.00")) << Expect("PorSemana", Lempiras("101.00"))
           << Expect("PorMes", "")
           // The salary is left empty: the sum counts it as 0 and shows it so.
           << Type("OtrosIngresos", "250") << "click Canvas/Pantalla/SumarIngresos\n"
           << Expect("Salario/Valor", Lempiras("0.00")) << Expect("TotalIngresos", Lempiras("250.00"))
           << Type("Comida", "3500") << Type("LuzYAgua", "725") << "click Canvas/Pantalla/SumarGastos\n"
           << Expect("TotalGastos", Lempiras("4,225.00"))
           // Spending more than comes in gets the bad answer.
           << "click Canvas/Pantalla/VerResultado\n"
           << "until-active Canvas/Pantalla/Falta 2\n"
           << "wait 0.2\n"
           << "shot " << shot << "\n"
           << "quit\n";
    auto run = e2e::RunTovra({"--headless", "--data-dir", (folder.path() / "data").string(), "--scene",
                              "Calculator Demo", "--script", folder.Script(script.str())},
                             folder.path() / "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;

    // Nothing answers before the learner asks: neither the good nor the bad answer shows at the start.
    auto start = folder.Load("start.png");
    const Color32 praise{0x8f, 0xd6, 0x94, 255}, warning{0xf2, 0x84, 0x82, 255};
    auto count = [](const engine::Texture& t, Color32 colour) {
        int n = 0;
        for (int x = 700; x < 1240; ++x)
            for (int y = 672; y < 696; ++y)
                n += Near(t.GetPixel(x, y), colour, 30);
        return n;
    };
    EXPECT_EQ(count(start, praise), 0);
    EXPECT_EQ(count(start, warning), 0);

    auto picture = folder.Load("calculators.png");
    const Color32 background{0x1d, 0x27, 0x33, 255}, white{255, 255, 255, 255};
    // The panel and the keyboard went away with the last enter: the middle of the screen and the
    // bottom show the background, and the amounts sit in their white frames.
    EXPECT_TRUE(Near(picture.GetPixel(640, 200), background, kTolerance));
    EXPECT_TRUE(Near(picture.GetPixel(640, 740), background, kTolerance));
    EXPECT_TRUE(Near(picture.GetPixel(1225, 380), white, kTolerance));
    // The bad answer is shown in its own colour; the good one stays hidden.
    EXPECT_GT(count(picture, warning), 20);
    EXPECT_EQ(count(picture, praise), 0);
    // The daily rate is drawn at the right of its row, where the row was empty before.
    int lit = 0;
    for (int x = 480; x < 600; ++x)
        for (int y = 396; y < 420; ++y)
            lit += Near(picture.GetPixel(x, y), white, 40);
    EXPECT_GT(lit, 20);
}
