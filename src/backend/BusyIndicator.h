#pragma once

#include <functional>

namespace engine {
class SceneObject;
}

namespace Tovra::Framework::Managers {

// The HUD's busy indicator (HUD.Instance.progressIcon), shown while a sign-in or a registration runs.
// No HUD, or a HUD without one, shows nothing (a missing HUD is not made for it). Operations that
// overlap keep it shown until the last of them has ended.
class BusyIndicator {
public:
    static void Show();
    static void Hide();
    // How many operations hold it shown now.
    static int holders();

    // The progress icon, or null. Tests can set the finder instead.
    static engine::SceneObject* Find();
    static inline std::function<engine::SceneObject*()> finder;

    static void ResetForTests();
};

} // namespace Tovra::Framework::Managers
