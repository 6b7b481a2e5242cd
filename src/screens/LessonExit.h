#pragma once

#include "engine/core/Component.h"

namespace Tovra::Framework {

// The question the lesson HUD's exit button opens (a screen with `exitInPlace`). "Yes" leaves the
// lesson as the exit does: the screen's topic is reported, the learner saved, and the module menu
// comes back. "No" returns to the screen. Either way time runs again: the screen froze it to ask.
// It sits on the HUD's exit panel and also hides the panel when the screen sends it "CueOut".
class LessonExitPanel : public engine::Component {
public:
    void Confirm();
    void Cancel();
    void CueOut();

    static void Register(engine::TypeBuilder<LessonExitPanel>& t);

private:
    void Hide();
};

// On a lesson's closing screen: continue leaves the lesson the way exit does, so that the closing
// screen's own topic is saved and sent like the others (continue with no next screen only loads the
// menu).
class ContinueExits : public engine::Component {
public:
    static void Register(engine::TypeBuilder<ContinueExits>& t);

protected:
    void Start() override;
};

} // namespace Tovra::Framework
