/*
 * Counts the holders of the progress icon and looks the icon up afresh on each change, so every
 * Show needs one matching Hide.
 */
#include "backend/BusyIndicator.h"

#include "screens/HUD.h"

#include "engine/core/SceneObject.h"

namespace Tovra::Framework::Managers {

namespace {

int count = 0;

void SetShown(bool shown) {
    if (auto* icon = BusyIndicator::Find(); icon && icon->IsAlive()) icon->SetActive(shown);
}

} // namespace

engine::SceneObject* BusyIndicator::Find() {
    if (finder) return finder();
    auto* hud = Tovra::Framework::HUD::Find();
    return hud ? hud->progressIcon.get() : nullptr;
}

void BusyIndicator::Show() {
    ++count;
    SetShown(true);
}

void BusyIndicator::Hide() {
    // Stops at 0: from -1, a later Show and Hide would end at -1 again and leave the icon shown.
    if (count > 0) --count;
    if (count == 0) SetShown(false);
}

int BusyIndicator::holders() {
    return count;
}

void BusyIndicator::ResetForTests() {
    count = 0;
    finder = nullptr;
}

} // namespace Tovra::Framework::Managers
