#pragma once

#include "engine/core/Component.h"

#include <string>

namespace Tovra::Framework {

// Shows `title` in the HUD's title label each time it is enabled.
class SetScreenTitle : public engine::Component {
public:
    std::string title;

    static void Register(engine::TypeBuilder<SetScreenTitle>& t);

protected:
    void OnEnable() override;
};

// A page switch inside one scene: from its first frame the HUD's continue button hides this page and
// shows `nextScreen`.
class SetNextScreen : public engine::Component {
public:
    std::string screenTitle; // kept for the content; not read
    engine::Ref<engine::SceneObject> nextScreen;

    void Continue();

    static void Register(engine::TypeBuilder<SetNextScreen>& t);

protected:
    void Start() override;
};

} // namespace Tovra::Framework

// Scenes that chain by build index: from its first frame the HUD's continue button (whatever it did
// before) fades the camera out and then loads the scene of build index `nextSceneIndex` directly.
// It lives with the page switches because it drives the HUD, which the scene loading below it
// cannot reach.
class SetNextScene : public engine::Component {
public:
    int nextSceneIndex = 0;

    void Continue();
    void LoadNextScene();

    static void Register(engine::TypeBuilder<SetNextScene>& t);

protected:
    void Start() override;
};
