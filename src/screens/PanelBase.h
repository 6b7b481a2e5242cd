#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <memory>
#include <vector>

namespace engine {
class AudioClip;
class AudioSource;
class Image;
} // namespace engine

class AnimationCurve;

namespace Quarn::Framework::UI {

// A window of the lesson UI that pops in and out by scaling along fixed curves over half a second,
// with an optional dimmer behind it fading in and out, a sound for each, and the keyboard handed to
// its first input field when it shows.
class PanelBase : public engine::Component {
public:
    static constexpr float kPopSeconds = 0.5f;

    // The part that is scaled; the panel's own object when not set.
    engine::Ref<engine::SceneObject> panelRoot;
    bool startsHidden = true;
    bool useDimmer = true;
    std::shared_ptr<engine::AudioClip> showAudioCLip;
    std::shared_ptr<engine::AudioClip> hideAudioClip;
    // The panel's input fields (the text-entry components); the first gets the keyboard on show.
    std::vector<engine::Ref<engine::Component>> inputFields;

    // The panel last shown and not hidden since.
    static inline engine::Ref<PanelBase> current;
    static const AnimationCurve& PopInCurve();
    static const AnimationCurve& PopOutCurve();

    void Show(float delay);
    void ShowImmediate() { Show(0); }
    void CueIn() { Show(0); }
    void Hide();
    // Plays the show clip again from its start, for a repeat button shared by several panels: only
    // the panel on show (the current one) speaks.
    void SayAgain();

    engine::Image* dimmer() const { return dimmer_.get(); }

    static void Register(engine::TypeBuilder<PanelBase>& t);

protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    virtual void OnShow() {}
    virtual void OnHide() {}

private:
    engine::Routine ShowRoutine(float delay);
    void Pop(const AnimationCurve& scale, engine::Color dimFrom, engine::Color dimTo,
             void (*done)(PanelBase&));
    void SetScale(float s);
    void SetDimmer(engine::Color c);
    void Play(const std::shared_ptr<engine::AudioClip>& clip);

    engine::Ref<engine::Image> dimmer_;
    engine::Color dimmerColor_;
    engine::Ref<engine::AudioSource> audio_;
    bool shownBeforeStart_ = false;
};

} // namespace Quarn::Framework::UI
