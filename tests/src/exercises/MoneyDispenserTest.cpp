#include "ExercisesFixture.h"

#include "exercises/MoneyDispenser.h"
#include "interaction/DropTarget.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"

using namespace Test::Exercises;

namespace {

class Dispenser : public ExercisesTest {
protected:
    // A wallet, a masked slot with its amount label, and one bill picture per value (each a probe,
    // so that its copies write down what they are sent).
    MoneyDispenser* LoadDispenser(const std::string& amount, const std::vector<int>& values) {
        std::string bills;
        for (int v : values)
            bills += "," + Element("Bill" + std::to_string(v), 1100, 100, 60, 30,
                                   R"({"type": "Test.Exercises.Probe"})");
        Load(Label("Amount", 300, 100) + "," +
             Element("Wallet", 600, 600, 200, 100, R"({"type": "engine.ui.Image"}, {"type": "DropTarget"})") +
             "," +
             Element("Slot", 300, 400, 300, 100,
                     R"({"type": "engine.ui.Image"}, {"type": "engine.ui.Mask"}, {"type": "MoneyDispenser",
                         "settings": {"addDropTargetObjectsCount": 2}})") +
             bills);
        Get<engine::Text>("Amount")->text = amount;
        auto* d = Get<MoneyDispenser>("Slot");
        d->amountText = engine::Ref<engine::Text>(Get<engine::Text>("Amount"));
        d->dropTarget = engine::Ref<DropTarget>(Get<DropTarget>("Wallet"));
        d->billValues = values;
        for (int v : values) {
            engine::TemplateRef t;
            t.live = engine::Ref<engine::SceneObject>(Find("Bill" + std::to_string(v)));
            d->billTemplates.push_back(t);
        }
        return d;
    }
};

} // namespace

TEST(MoneySplit, LargestBillsFirstWhileTheRestCanStillBePaid) {
    struct Case {
        long long amount;
        std::vector<int> values;
        std::vector<int> bills;
    } cases[] = {
        {370, {100, 50, 20, 10}, {3, 1, 1, 0}},
        {20, {100, 50}, {0, 0}},
        {12000, {500, 200, 100, 50, 20}, {24, 0, 0, 0, 0}},
        {0, {100, 20}, {0, 0}},
        // Payable amounts are paid in full although plain largest-first would leave 10 unpaid.
        {60, {500, 200, 100, 50, 20}, {0, 0, 0, 0, 3}},
        {130, {500, 200, 100, 50, 20}, {0, 0, 0, 1, 4}},
        {1380, {500, 200, 100, 50, 20}, {2, 1, 1, 0, 4}},
        // No exact mix: largest first, the rest unpaid.
        {370, {100, 50}, {3, 1}},
        // Values that are not positive pay nothing instead of dividing by zero.
        {370, {100, 0, -5, 20}, {3, 0, 0, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(MoneyDispenser::SplitIntoBills(c.amount, c.values), c.bills);
    }
}

// 370 in 100, 50, 20 and 10: five bills half a second apart, under the slot; once all are out the
// slot stops clipping, every bill may be dragged, and the wallet takes five plus the margin.
TEST_F(Dispenser, PaysBillsOneByOneThenReleasesThemToTheWallet) {
    auto* d = LoadDispenser("370", {100, 50, 20, 10});
    auto* wallet = Get<DropTarget>("Wallet");
    d->DispenseMoney();
    h.StepFrames(1);
    EXPECT_EQ(d->bills().size(), 1u);
    h.StepSeconds(0.4);
    EXPECT_EQ(d->bills().size(), 1u);
    h.StepSeconds(0.15);
    EXPECT_EQ(d->bills().size(), 2u);
    EXPECT_TRUE(Get<engine::Mask>("Slot")->enabled());
    EXPECT_EQ(Count("Bill100(Clone):EnableRaycastTarget"), 0);

    d->DispenseMoney(); // a second press while paying out pays nothing more
    h.StepSeconds(2.5);
    ASSERT_EQ(d->bills().size(), 5u);
    EXPECT_FALSE(d->isDispensing());
    EXPECT_EQ(Count("Bill100(Clone):CueIn"), 3);
    EXPECT_EQ(Count("Bill50(Clone):CueIn"), 1);
    EXPECT_EQ(Count("Bill20(Clone):CueIn"), 1);
    EXPECT_EQ(Count("Bill10(Clone):CueIn"), 0);
    for (auto& bill : d->bills()) {
        ASSERT_TRUE(bill.get());
        EXPECT_EQ(bill->parent(), Find("Slot"));
        EXPECT_EQ(Count(bill->name + ":EnableRaycastTarget"), bill->name == "Bill100(Clone)" ? 3 : 1);
    }
    EXPECT_FALSE(Get<engine::Mask>("Slot")->enabled());
    EXPECT_EQ(wallet->maxDoppedObjectsCount, 7);
    EXPECT_TRUE(engine::Log::Contains("paid out 5 bills"));
    EXPECT_TRUE(engine::Log::Contains("still paying out", engine::LogLevel::Warning));
}

TEST_F(Dispenser, AnAmountThatIsNoWholeNumberPaysNothing) {
    for (const char* amount : {"", "12a", "-20", "20.5"}) {
        SCOPED_TRACE(amount);
        auto* d = LoadDispenser(amount, {100, 20});
        engine::Log::ClearCapture();
        d->DispenseMoney();
        h.StepSeconds(1);
        EXPECT_TRUE(d->bills().empty());
        EXPECT_EQ(Get<DropTarget>("Wallet")->maxDoppedObjectsCount, 1);
        EXPECT_TRUE(engine::Log::Contains("is no amount it can pay", engine::LogLevel::Warning));
    }
}
