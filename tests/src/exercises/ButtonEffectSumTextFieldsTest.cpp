/*
 * Checks how several amount fields are added into one total, and how a single amount is edited.
 * SumTextFields reads the fields, shows the total as money in a label and stores the plain number
 * under the result key in the screen's lesson topic; a field without a number stops it before
 * either happens. For editing, the amount travels into an input panel's field and, once validated,
 * back into the amount, which stores it under its own key.
 */
#include "CalculatorFixture.h"

#include "exercises/ButtonEffectEditAmount.h"
#include "exercises/ButtonEffectSumTextFields.h"
#include "textentry/CustomInputField.h"
#include "textentry/InputPanels.h"
#include "textentry/TextWithPlaceHolder.h"
#include "userdata/LessonTopic.h"

#include "engine/ui/Image.h"

#include <vector>

using namespace Tovra::Framework;

namespace {

struct SumTest : CalculatorFixture {
    engine::Text* result = nullptr;
    ButtonEffectSumTextFields* sum = nullptr;

    TextWithPlaceHolder* Amount(const std::string& name, const std::string& key) {
        auto* obj = h.Create(name, canvas);
        obj->AddComponent<engine::Text>();
        auto* amount = obj->AddComponent<TextWithPlaceHolder>();
        amount->key = key;
        return amount;
    }
    void MakeSum(const std::vector<TextWithPlaceHolder*>& fields) {
        // This starting text is what Reset brings back, and tests also use it to tell that no
        // total was shown.
        result = Label("Total", "Toque para sumar");
        sum = h.Create("Sumar", canvas)->AddComponent<ButtonEffectSumTextFields>();
        for (auto* f : fields)
            sum->textFields.emplace_back(f);
        sum->resultLabel = engine::Ref<engine::Text>(result);
        sum->resultKey = "Ingresos";
        // The frame runs only after the wiring is complete, so startup work finds the fields and
        // the label in place.
        h.StepFrames(1);
    }
};

} // namespace

TEST_F(SumTest, AnEmptyFieldBecomesZeroAndTheExactSumIsShownAndStored) {
    auto* salary = Amount("Salario", "Ingreso.Salario");
    auto* other = Amount("Otros", "Ingreso.Otros");
    auto* extra = Amount("Extra", "");
    MakeSum({salary, other, extra});
    other->SetText("250");
    sum->SumTextFields();
    // Summing changes its inputs: the empty field is filled with "0", which also gets stored. The
    // total is 0 + 250 + 0.
    EXPECT_EQ(salary->text(), "0");
    EXPECT_EQ(screen->lessonTopic().GetStringForkey("Ingreso.Salario", ""), "0")
        << "the field stores its own key";
    EXPECT_EQ(result->text, Money("250"));
    EXPECT_EQ(screen->lessonTopic().GetStringForkey("Ingresos", ""), "250");

    // Single precision would make this 123457.8.
    salary->SetText("123456.78");
    other->SetText("1.01");
    extra->SetText("0.5");
    sum->SumTextFields();
    // In cents: 12345678 + 101 + 50 = 12345829.
    EXPECT_EQ(screen->lessonTopic().GetStringForkey("Ingresos", ""), "123458.29");
    EXPECT_EQ(result->text, Money("123458.29"));

    sum->Reset();
    EXPECT_EQ(result->text, "Toque para sumar");
}

TEST_F(SumTest, AFieldThatHoldsNoNumberStopsTheSumBeforeAnythingIsShownOrStored) {
    auto* a = Amount("A", "");
    auto* b = Amount("B", "");
    MakeSum({a, b});
    a->SetText("100");
    // The bad field comes second, after a readable 100, so the test would notice a partial total.
    // "12a" is refused as a whole rather than read as 12.
    b->SetText("12a");
    sum->SumTextFields();
    EXPECT_EQ(result->text, "Toque para sumar");
    EXPECT_FALSE(screen->lessonTopic().ContainsKey("Ingresos"));
    EXPECT_TRUE(h.LogContains("'B' holds no amount", engine::LogLevel::Warning));
}

TEST_F(SumTest, TappingAnAmountEditsItThroughTheInputPanel) {
    auto* amount = Amount("Comida", "Gasto.Comida");
    auto* panelObj = h.Create("Panel", canvas);
    auto* panel = panelObj->AddComponent<InputPanel>();
    auto* fieldObj = h.Create("Campo", panelObj);
    fieldObj->AddComponent<engine::Image>();
    auto* field = fieldObj->AddComponent<CustomInputField>();
    field->textComponent =
        engine::Ref<engine::Text>(h.Create("Text", fieldObj)->AddComponent<engine::Text>());
    panel->inputFields = {engine::Ref<engine::Component>(field)};
    panel->title = engine::Ref<engine::Text>(Label("Titulo"));
    auto* edit = amount->gameObject()->AddComponent<ButtonEffectEditAmount>();
    edit->inputPanel = engine::Ref<InputPanel>(panel);
    edit->title = "¿Cuánto gasta en comida?";
    h.StepFrames(2);
    amount->SetText("300");
    // Edit sets the panel's title and copies the current amount into its input field.
    edit->Edit();
    EXPECT_EQ(field->text(), "300") << "editing starts from the amount";
    EXPECT_EQ(panel->title->text, "¿Cuánto gasta en comida?");
    field->SetText("3500");
    // Validating the field hands its text back to the amount being edited, so Edit has to come
    // first.
    panel->ValidateInput(field);
    EXPECT_EQ(amount->text(), "3500");
    EXPECT_EQ(screen->lessonTopic().GetStringForkey("Gasto.Comida", ""), "3500");
}
