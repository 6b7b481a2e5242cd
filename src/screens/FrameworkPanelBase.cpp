/*
 * Shows and hides a panel by running a value between 0 and 1 across its out and in poses. Show and
 * Hide start routines that wait out the delay, drop the running tween and start a new one, which
 * drives TweenUpdate and ends in the matching End delegate. A panel that freezes time pushes the
 * current time scale when it shows and pops it once its hide tween has ended, on a stack shared
 * with the other panels.
 */
#include "screens/FrameworkPanelBase.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

TOVRA_REGISTER_TYPE(Framework::UI::PanelBase, "Framework.UI.PanelBase");

namespace Framework::UI {

namespace {

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

engine::Vector3 Lerp(engine::Vector3 a, engine::Vector3 b, float t) {
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}

} // namespace

void PanelBase::Register(engine::TypeBuilder<PanelBase>& t) {
    t.Base<engine::Component>();
    t.Setting("startsHidden", &PanelBase::startsHidden);
    t.Setting("freezeTime", &PanelBase::freezeTime);
    t.Setting("outPosition", &PanelBase::outPosition);
    t.Setting("outRotation", &PanelBase::outRotation);
    t.Setting("outScale", &PanelBase::outScale);
    t.Setting("outFade", &PanelBase::outFade);
    t.Setting("inPosition", &PanelBase::inPosition);
    t.Setting("inRotation", &PanelBase::inRotation);
    t.Setting("inScale", &PanelBase::inScale);
    t.Setting("inFade", &PanelBase::inFade);
    t.Setting("duration", &PanelBase::duration);
}

// A panel that starts hidden is put in its out pose before it is switched off; one that starts
// visible keeps the pose it was given. The hidden one gets its UpdateInfo later, from Show.
void PanelBase::Awake() {
    visible = !startsHidden;
    if (startsHidden) TweenUpdate(0);
    gameObject()->SetActive(visible);
    if (visible) UpdateInfo();
}

void PanelBase::TweenUpdate(float value) {
    // Looked up once, even when there is no canvas group; the fade is then skipped.
    if (!looked_) {
        looked_ = true;
        group_ = engine::Ref<engine::CanvasGroup>(GetComponent<engine::CanvasGroup>());
    }
    // Values outside the range stop at the end poses. Between them each part is linear: from x =
    // -400 to 0, a value of 0.25 gives -400 + 400 * 0.25 = -300.
    const float t = std::clamp(value, 0.0f, 1.0f);
    engine::SceneObject* obj = gameObject();
    const engine::Vector3 position = Lerp(outPosition, inPosition, t);
    if (auto* rect = obj->rectTransform()) rect->anchoredPosition = {position.x, position.y};
    obj->transform().localPosition.z = position.z;
    obj->transform().SetLocalEulerAngles(Lerp(outRotation, inRotation, t));
    obj->transform().localScale = Lerp(outScale, inScale, t);
    if (auto* group = group_.get()) group->alpha = Lerp(outFade, inFade, t);
}

void PanelBase::KillTween() {
    if (tween_) tween_.Kill(false);
    tween_ = {};
}

// The object is switched on and refreshed before the delay, and isVisible() is true from here on.
// Until the delay is over the panel stands in whatever pose it last had.
void PanelBase::Show(float delay) {
    visible = true;
    gameObject()->SetActive(true);
    UpdateInfo();
    StartRoutine(ShowRoutine(delay), "ShowRoutine");
}

engine::Routine PanelBase::ShowRoutine(float delay) {
    co_await engine::RealSeconds(delay);
    // Nested panels unwind in reverse: with the game at 1, the first pushes 1 and the second
    // pushes 0; hiding the second restores 0, so the game stays frozen until the first restores 1.
    if (freezeTime) {
        timeScaleStack.push_back(engine::Time::timeScale());
        engine::Time::SetTimeScale(0);
    }
    if (onBeginShow) onBeginShow();
    KillTween();
    // Real time: a panel that freezes the game must still move.
    tween_ = engine::Tween::Value(0, 1, duration, engine::WhileAlive(this, &PanelBase::TweenUpdate), this)
                 .SetRealTime()
                 .OnComplete(engine::WhileAlive(this, &PanelBase::EndShowTweenDelegate));
}

void PanelBase::EndShowTweenDelegate() {
    if (onEndShow) onEndShow();
}

// The visible flag falls only after the delay, in HideRoutine, so a panel waiting to hide still
// counts as visible.
void PanelBase::Hide(float delay) {
    if (!visible) return;
    StartRoutine(HideRoutine(delay), "HideRoutine");
}

engine::Routine PanelBase::HideRoutine(float delay) {
    co_await engine::RealSeconds(delay);
    visible = false;
    if (onBeginHide) onBeginHide();
    KillTween();
    tween_ = engine::Tween::Value(1, 0, duration, engine::WhileAlive(this, &PanelBase::TweenUpdate), this)
                 .SetRealTime()
                 .OnComplete(engine::WhileAlive(this, &PanelBase::EndHideTweenDelegate));
}

// Time resumes only here, so the game stays frozen while the panel moves out, and onEndHide still
// runs in frozen time with the object active. An override that does not call this leaves the time
// scale and the object as they are.
void PanelBase::EndHideTweenDelegate() {
    if (onEndHide) onEndHide();
    if (freezeTime && !timeScaleStack.empty()) {
        engine::Time::SetTimeScale(timeScaleStack.back());
        timeScaleStack.pop_back();
    }
    gameObject()->SetActive(false);
}

} // namespace Framework::UI
