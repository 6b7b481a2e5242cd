#pragma once

#include "core/MonoSingleton.h"

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/TweenHandle.h"

#include <vector>

namespace engine {
class CanvasGroup;
class RectTransform;
} // namespace engine

namespace Framework::UI {

// A panel tweened between an "out" and an "in" pose (position, rotation, scale, alpha). It can
// freeze the game's time while it is shown and tells the four moments of showing and hiding.
class PanelBase : public engine::Component {
public:
    bool startsHidden = false;
    bool freezeTime = false;
    engine::Vector3 outPosition;
    engine::Vector3 outRotation;
    engine::Vector3 outScale{1, 1, 1};
    float outFade = 1;
    engine::Vector3 inPosition;
    engine::Vector3 inRotation;
    engine::Vector3 inScale{1, 1, 1};
    float inFade = 1;
    float duration = 0.25f;
    Quarn::Framework::Delegates::SimpleDelegate<> onBeginShow;
    Quarn::Framework::Delegates::SimpleDelegate<> onEndShow;
    Quarn::Framework::Delegates::SimpleDelegate<> onBeginHide;
    Quarn::Framework::Delegates::SimpleDelegate<> onEndHide;

    // The time scales that frozen panels replaced, shared by every panel of this kind.
    static inline std::vector<float> timeScaleStack;

    // Delays in seconds of real time.
    void Show(float delay);
    void Hide(float delay);
    // The pose for 0 (out) to 1 (in).
    virtual void TweenUpdate(float value);
    // A subclass refreshes its contents here; called when the panel is made visible.
    virtual void UpdateInfo() {}

    bool isVisible() const { return visible; }

    static void Register(engine::TypeBuilder<PanelBase>& t);

protected:
    void Awake() override;
    virtual void EndShowTweenDelegate();
    virtual void EndHideTweenDelegate();

    bool visible = false;

private:
    engine::Routine ShowRoutine(float delay);
    engine::Routine HideRoutine(float delay);
    void KillTween();

    engine::TweenHandle tween_;
    engine::Ref<engine::CanvasGroup> group_;
    bool looked_ = false;
};

} // namespace Framework::UI
