#pragma once

#include "engine/core/Component.h"

#include <vector>

namespace engine {

class Toggle;

// Keeps at most one of its toggles on; unless switching off is allowed, a toggle that is on stays on
// when clicked again.
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    void RegisterToggle(Toggle* t);
    void UnregisterToggle(Toggle* t);
    // Called by a toggle that turned on: the others go off.
    void NotifyToggleOn(Toggle* t, bool sendCallback = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    std::vector<Toggle*> toggles() const;
    void SetAllTogglesOff(bool sendCallback = true);

    static void Register(TypeBuilder<ToggleGroup>& t);

private:
    std::vector<Ref<Toggle>> toggles_;
};

} // namespace engine
