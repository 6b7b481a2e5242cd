#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class Text;
class Toggle;
} // namespace engine

namespace Tovra::Framework::Managers {

// The diagnostics panel of the user files: which wait for the backend and which it has accepted,
// the connection state, a button that starts a pass, and the pass's progress lines (it is the line
// sink of TovraSaveCache while it exists). The button's click action is the message "ManualSynch".
class TovraSaveCacheUI : public engine::Component {
public:
    engine::Ref<engine::Toggle> connectedTogle;
    engine::Ref<engine::Text> notSynchedLabel;
    engine::Ref<engine::Text> synchedLabel;
    engine::Ref<engine::Text> message;
    engine::Ref<engine::Button> syncButton;

    // The panel the pass refreshes and writes to: the last one enabled, while it exists.
    static TovraSaveCacheUI* Current();

    void Refresh();
    // The sync button's action: writes the signed-in user, which online starts a pass.
    void ManualSynch();
    void InternetConnectionOKDelegate();
    void InternetConnectionFailedDelegate();

    static void Register(engine::TypeBuilder<TovraSaveCacheUI>& t);

protected:
    void OnEnable() override;
    void OnDestroy() override;
};

} // namespace Tovra::Framework::Managers
