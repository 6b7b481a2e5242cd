#include "screens/PanelBase.h"

#include "cues/AnimationCurve.h"
#include "screens/KeyboardHooks.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"

TOVRA_REGISTER_TYPE(Quarn::Framework::UI::PanelBase, "Quarn.Framework.UI.PanelBase");

namespace Quarn::Framework::UI {

namespace {

const engine::Color kClear{0, 0, 0, 0};

} // namespace

void PanelBase::Register(engine::TypeBuilder<PanelBase>& t) {
    t.Base<engine::Component>();
    t.Setting("panelRoot", &PanelBase::panelRoot);
    t.Setting("startsHidden", &PanelBase::startsHidden);
    t.Setting("useDimmer", &PanelBase::useDimmer);
    t.Setting("showAudioCLip", &PanelBase::showAudioCLip);
    t.Setting("hideAudioClip", &PanelBase::hideAudioClip);
    t.Setting("inputFields", &PanelBase::inputFields);
    t.Message("ShowImmediate", &PanelBase::ShowImmediate);
    t.Message("CueIn", &PanelBase::CueIn);
    t.Message("Hide", &PanelBase::Hide);
    t.Message("SayAgain", &PanelBase::SayAgain);
}

// Flat tangents throughout: each segment eases along 3s² − 2s³.
const AnimationCurve& PanelBase::PopInCurve() {
    // Overshoots and settles: over half a second the scale peaks at 1.25 after 0.125 s, dips to
    // 0.875 at 0.25 s and ends at 1.
    static const AnimationCurve curve({{0, 0}, {0.25f, 1.25f}, {0.5f, 0.875f}, {0.75f, 1.0625f}, {1, 1}});
    return curve;
}

const AnimationCurve& PanelBase::PopOutCurve() {
    static const AnimationCurve curve({{0, 1}, {0.25f, 1.25f}, {0.5f, 1.25f}, {1, 0}});
    return curve;
}

void PanelBase::Awake() {
    if (!panelRoot) panelRoot = engine::Ref<engine::SceneObject>(gameObject());
    if (useDimmer) dimmer_ = engine::Ref<engine::Image>(GetComponent<engine::Image>());
    // Kept as the fade's full value, because SetDimmer overwrites the image's own colour from the
    // first show on.
    if (auto* d = dimmer_.get()) dimmerColor_ = d->color;
}

void PanelBase::Start() {
    // Shown before its first frame (woken by Show itself): the show stands.
    if (shownBeforeStart_) return;
    gameObject()->SetActive(!startsHidden);
    if (!startsHidden) Show(0);
}

void PanelBase::SetScale(float s) {
    if (auto* root = panelRoot.get()) root->transform().localScale = {s, s, s};
}

void PanelBase::SetDimmer(engine::Color c) {
    if (auto* d = dimmer_.get()) d->color = c;
}

void PanelBase::Play(const std::shared_ptr<engine::AudioClip>& clip) {
    if (!clip) return;
    auto* source = audio_.get();
    if (!source) {
        source = engine::SilentAudioSource(*gameObject());
        audio_ = engine::Ref<engine::AudioSource>(source);
    }
    source->SetClip(clip);
    source->Play();
}

void PanelBase::Show(float delay) {
    // Activated first: a panel that starts inactive in its scene wakes up here and finds its root.
    gameObject()->SetActive(true);
    // Start still lies ahead here; without this flag it would apply `startsHidden` and switch off
    // the panel just shown.
    if (!WasStarted()) shownBeforeStart_ = true;
    // Emptied now, not in the routine, so the panel is not seen at full size during the delay.
    SetScale(0);
    SetDimmer(kClear);
    current = engine::Ref<PanelBase>(this);
    StartRoutine(ShowRoutine(delay), "ShowRoutine");
}

engine::Routine PanelBase::ShowRoutine(float delay) {
    co_await engine::Seconds(delay);
    Play(showAudioCLip);
    OnShow();
    if (!inputFields.empty()) Tovra::Framework::KeyboardHooks::Show(inputFields.front().get());
    Pop(PopInCurve(), kClear, dimmerColor_, [](PanelBase& p) {
        p.SetDimmer(p.dimmerColor_);
        p.SetScale(1);
    });
}

void PanelBase::SayAgain() {
    if (current.get() == this) Play(showAudioCLip);
}

void PanelBase::Hide() {
    if (current.get() == this) current.Reset();
    Play(hideAudioClip);
    // An inactive panel has nothing to hide.
    if (!gameObject()->activeInHierarchy()) return;
    Pop(PopOutCurve(), dimmerColor_, kClear, [](PanelBase& p) {
        p.SetScale(0);
        p.SetDimmer(kClear);
        p.OnHide();
        // Deactivating also ends a show still running on the panel.
        p.gameObject()->SetActive(false);
    });
}

// The first value at once, the last exactly at the end. A show and a hide started one after the
// other both run, the later one's values winning, until the hide deactivates the panel.
void PanelBase::Pop(const AnimationCurve& scale, engine::Color dimFrom, engine::Color dimTo,
                    void (*done)(PanelBase&)) {
    auto step = [&scale, dimFrom, dimTo](PanelBase& p, float u) {
        p.SetScale(scale.Evaluate(u));
        p.SetDimmer(engine::Color::Lerp(dimFrom, dimTo, u));
    };
    step(*this, 0);
    engine::Tween::Value(0, 1, kPopSeconds, engine::WhileAlive(this, step), this)
        .SetEase(engine::Ease::Linear)
        .OnComplete(engine::WhileAlive(this, done));
}

void PanelBase::OnDisable() {
    engine::Tween::Kill(this);
}

} // namespace Quarn::Framework::UI
