#include "exercises/MoneyDispenser.h"

#include "interaction/DropTarget.h"

#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <charconv>

TOVRA_REGISTER_TYPE(MoneyDispenser, "MoneyDispenser");

void MoneyDispenser::Register(engine::TypeBuilder<MoneyDispenser>& t) {
    t.Base<engine::Component>();
    t.Setting("dropTarget", &MoneyDispenser::dropTarget);
    t.Setting("addDropTargetObjectsCount", &MoneyDispenser::addDropTargetObjectsCount);
    t.Setting("amountText", &MoneyDispenser::amountText);
    t.Setting("billTemplates", &MoneyDispenser::billTemplates);
    t.Setting("billValues", &MoneyDispenser::billValues);
    t.Message("DispenseMoney", &MoneyDispenser::DispenseMoney);
}

std::vector<int> MoneyDispenser::SplitIntoBills(long long amount, const std::vector<int>& values) {
    std::vector<int> counts(values.size(), 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] <= 0 || amount <= 0) continue;
        long long q = amount / values[i];
        amount -= q * values[i];
        counts[i] = static_cast<int>(q);
    }
    return counts;
}

void MoneyDispenser::DispenseMoney() {
    const std::string where = "MoneyDispenser \"" + gameObject()->Path() + "\"";
    if (isDispensing()) {
        // A second press while bills still come out would pay the amount twice.
        engine::Log::Warning(where + " is still paying out; the new request is ignored");
        return;
    }
    std::string text = amountText ? amountText->text : std::string();
    long long amount = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), amount);
    // An amount this large is no teller payment, and would make millions of bills.
    constexpr long long kMostPayable = 1000000;
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || amount < 0 ||
        amount > kMostPayable) {
        engine::Log::Warning(where + ": \"" + text + "\" is no amount it can pay");
        return;
    }
    for (std::size_t i = 0; i < billValues.size(); ++i)
        if (billValues[i] <= 0)
            engine::Log::Warning(where + ": bill value " + std::to_string(billValues[i]) +
                                 " is not positive and pays nothing");
    if (billTemplates.size() != billValues.size())
        engine::Log::Warning(where + " has " + std::to_string(billTemplates.size()) + " bill pictures for " +
                             std::to_string(billValues.size()) + " bill values");
    StartRoutine(DispenseRoutine(amount), kRoutineName);
}

engine::Routine MoneyDispenser::DispenseRoutine(long long amount) {
    bills_.clear();
    const std::size_t kinds = std::min(billTemplates.size(), billValues.size());
    std::vector<int> values(billValues.begin(), billValues.begin() + static_cast<long>(kinds));
    const std::vector<int> counts = SplitIntoBills(amount, values);
    for (std::size_t i = 0; i < kinds; ++i) {
        for (int n = 0; n < counts[i]; ++n) {
            engine::SceneObject* bill = engine::Instantiate(billTemplates[i], gameObject());
            if (!bill) {
                engine::Log::Error("MoneyDispenser \"" + gameObject()->Path() + "\": bill picture " +
                                   std::to_string(i) + " could not be made");
                break;
            }
            engine::SendMessage(bill, "CueIn", engine::Receiver::Optional);
            bills_.emplace_back(bill);
            co_await engine::Seconds(kSecondsBetweenBills);
        }
    }
    // The slot clips the bills while they come out; they must leave it to reach the wallet.
    if (auto* mask = gameObject()->GetComponent<engine::Mask>()) mask->SetEnabled(false);
    for (auto& bill : bills_)
        if (auto* b = bill.get()) engine::SendMessage(b, "EnableRaycastTarget", engine::Receiver::Optional);
    const int count = static_cast<int>(bills_.size());
    if (auto* target = dropTarget.get()) target->maxDoppedObjectsCount = count + addDropTargetObjectsCount;
    engine::Log::Info("MoneyDispenser \"" + gameObject()->Path() + "\" paid out " + std::to_string(count) +
                      " bills");
}
