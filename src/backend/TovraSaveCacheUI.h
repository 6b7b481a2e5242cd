#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Tovra::Framework::Managers {

// The diagnostics panel of the user files: which wait for the backend and which it has accepted,
// the connection state, a button that starts a pass, and the pass's progress lines. The widgets are
// any components with the settings "isOn" (connectedTogle), "text" (the labels and message) and
// "interactable" (syncButton); see WidgetFields.
class TovraSaveCacheUI : public engine::Component {
public:
    engine::Ref<engine::Component> connectedTogle;
    engine::Ref<engine::Component> notSynchedLabel;
    engine::Ref<engine::Component> synchedLabel;
    engine::Ref<engine::Component> message;
    engine::Ref<engine::Component> syncButton;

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
