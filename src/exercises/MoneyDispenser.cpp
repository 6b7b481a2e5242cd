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
    const std::size_t n = values.size();
    std::vector<int> counts(n, 0);
    if (amount <= 0) return counts;
    // Largest bills first, as far as the rest can still be paid exactly: with 500, 200, 100, 50 and
    // 20, taking the 50 for 60 would leave 10 that no bill pays, although three 20s pay it all.
    // Where the amount can be paid exactly in plain largest-first order, this is that order.
    if (amount <= kExactSplitLimit) {
        const auto size = static_cast<std::size_t>(amount) + 1;
        // payable[i][r]: the bills from i on can pay r exactly.
        std::vector<std::vector<char>> payable(n + 1, std::vector<char>(size, 0));
        payable[n][0] = 1;
        for (std::size_t i = n; i-- > 0;) {
            const long long v = values[i];
            for (std::size_t r = 0; r < size; ++r)
                payable[i][r] = payable[i + 1][r] || (v > 0 && static_cast<long long>(r) >= v &&
                                                      payable[i][r - static_cast<std::size_t>(v)]);
        }
        if (payable[0][static_cast<std::size_t>(amount)]) {
            for (std::size_t i = 0; i < n; ++i) {
                if (values[i] <= 0) continue;
                long long q = amount / values[i];
                while (q > 0 && !payable[i + 1][static_cast<std::size_t>(amount - q * values[i])])
                    --q;
                counts[i] = static_cast<int>(q);
                amount -= q * values[i];
            }
            return counts;
        }
    }
    // No exact payment: largest first, and what the bills cannot cover is left unpaid.
    for (std::size_t i = 0; i < n; ++i) {
        if (values[i] <= 0) continue;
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
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || amount < 0 ||
        amount > kExactSplitLimit) {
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
