#pragma once

#include "engine/core/Component.h"

#include <string>

namespace Tovra::Framework {

// The exit that asks, in a scene that has no lesson screen to leave through (a minigame, a demo,
// registration). While the question is up the scene stands still and silent; "yes" goes to
// `sceneToLoad` through the loader and saves nothing, "no" lets the scene go on where it was.
// It sits on the panel, whose first child is the question's box. A HUD whose exit panel it is
// also shows it (a screen with `exitInPlace`) and hides it with "CueOut".
class SceneExitPanel : public engine::Component {
public:
    std::string sceneToLoad = "00 Menu Principal";

    void Ask();
    void Confirm();
    void Cancel();
    void CueOut();

    static void Register(engine::TypeBuilder<SceneExitPanel>& t);

private:
    void SetShown(bool shown);
};

} // namespace Tovra::Framework
