#pragma once

#include "audio/OptimizedGameObject.h"

#include <memory>
#include <vector>

namespace engine {
class AudioClip;
class Button;
class Image;
} // namespace engine

namespace Quarn::Framework::UI {
class PanelBase;
}

namespace Tovra::Framework {

// The first-run tour of the HUD: over a dimmed copy of the HUD, each button in turn is lit and
// explained by its panel and narration; then the copy's continue button hands over to the real HUD
// and the consent panel.
class HUDTutorial : public OptimizedGameObject {
public:
    struct ActivationCue {
        engine::Ref<engine::Button> button;
        engine::Ref<Quarn::Framework::UI::PanelBase> panel;
        std::shared_ptr<engine::AudioClip> audioClip;

        static void Register(engine::TypeBuilder<ActivationCue>& t);
    };

    static constexpr float kDimSeconds = 0.5f;
    static constexpr float kBeforeClip = 0.5f;
    static constexpr float kAfterClip = 0.5f;
    static constexpr float kBetweenCues = 1.0f;

    std::vector<ActivationCue> activationCues;
    engine::Ref<engine::Image> dimmer;
    engine::Ref<engine::SceneObject> fakeHUDRoot;
    engine::Ref<engine::Button> continueButton;
    engine::Ref<engine::SceneObject> habeasData;

    void Continue();
    // The tour has gone through every cue and waits for its continue button.
    bool finished() const { return finished_; }

    static void Register(engine::TypeBuilder<HUDTutorial>& t);

protected:
    void Start() override;

private:
    engine::Routine Tour();

    bool finished_ = false;
};

} // namespace Tovra::Framework
