#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Template.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class Text;
}
class DropTarget;

// The teller machine's slot: pays the amount in its label out as bill pictures, largest first, one
// every half second, then lets them be dragged out to the drop target (the wallet), whose limit it
// sets to the number of bills (plus a margin).
class MoneyDispenser : public engine::Component {
public:
    static constexpr double kSecondsBetweenBills = 0.5;
    // The largest amount paid out; more is no teller payment and would make countless bills.
    static constexpr long long kExactSplitLimit = 1000000;

    engine::Ref<DropTarget> dropTarget;
    int addDropTargetObjectsCount = 1;
    engine::Ref<engine::Text> amountText;
    // One bill picture per denomination, largest first; same order as billValues.
    std::vector<engine::TemplateRef> billTemplates;
    std::vector<int> billValues;

    // Starts paying out; ignored while a payment is still coming out.
    void DispenseMoney();
    bool isDispensing() const { return IsRoutineRunning(kRoutineName); }
    // The bills of the last payment, in the order they came out.
    const std::vector<engine::Ref<engine::SceneObject>>& bills() const { return bills_; }

    // How many bills of each denomination pay `amount`, in the order of `values`: as many of the
    // larger ones as still let the rest be paid exactly; when no mix pays it exactly, largest first
    // and what they cannot cover is left unpaid. Denominations that are not positive pay nothing.
    static std::vector<int> SplitIntoBills(long long amount, const std::vector<int>& values);

    static void Register(engine::TypeBuilder<MoneyDispenser>& t);

private:
    static constexpr const char* kRoutineName = "DispenseMoney";
    engine::Routine DispenseRoutine(long long amount);

    std::vector<engine::Ref<engine::SceneObject>> bills_;
};
