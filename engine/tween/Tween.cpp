/*
 * Animates values over time through getters and setters. A maker in Tween wraps them in a
 * ValueTween and adds it to the current world's manager, which owns it; the caller gets a handle
 * that refers to it only weakly. A hook in the world's Tweens phase runs the manager once a frame,
 * and each tween then waits out its delay, reads its start value, applies eased values and
 * finishes. Killing a tween only marks it dead; the entry is erased at the end of the outermost
 * pass, so callbacks may add and kill tweens while a pass is running.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace detail {

// The flag is set before the callbacks, so inside onStart the delay can no longer be changed. The
// start value is read here, after the delay, and not when the tween is made.
void TweenCore::Start() {
    started = true;
    Begin();
    if (onStart) onStart();
}

void TweenCore::Finish() {
    // Marked first: a completion that kills or completes this tween again finds it finished.
    dead = true;
    // A yoyo with an even count ends where it began: 2 loops go out and back and end at 0, 3 loops
    // end at 1.
    bool backAtStart = loopType == LoopType::Yoyo && loops > 0 && loops % 2 == 0;
    // An endless tween gets here only with a duration of zero or less; it ends after this one
    // pass.
    completedLoops = loops < 0 ? completedLoops + 1 : loops;
    Apply(backAtStart ? 0.0f : 1.0f);
    if (onUpdate) onUpdate();
    if (onComplete) onComplete();
}

void TweenCore::Advance(double dt) {
    if (dead) return;
    if (!started) {
        if (delayLeft > dt) {
            delayLeft -= dt;
            return;
        }
        // The part of the step left after the delay goes to the tween: with 0.1 s of delay left
        // and a step of 0.25 s, it starts 0.15 s in.
        dt -= delayLeft;
        delayLeft = 0;
        Start();
        // onStart may have killed or completed this tween.
        if (!Active()) return;
    }
    // Handled before the divisions by duration below.
    if (duration <= 0) {
        Finish();
        return;
    }
    elapsed += dt;
    // A hair of tolerance, so that a second stepped as 60 float sixtieths ends in its last frame.
    if (loops >= 0 && elapsed >= static_cast<double>(duration) * loops - 1e-6) {
        Finish();
        return;
    }
    // Example for a yoyo of 2 s at elapsed 3.5: cycles is 1 and p is 0.75, and as loop 1 runs
    // backwards p becomes 0.25. The mirroring comes before the easing, so the way back retraces
    // the same curve.
    double cycles = std::floor(elapsed / duration);
    double p = (elapsed - cycles * duration) / duration;
    completedLoops = static_cast<int>(cycles);
    if (loopType == LoopType::Yoyo && completedLoops % 2 == 1) p = 1 - p;
    Apply(Easing::Evaluate(ease, static_cast<float>(p)));
    // The setter called by Apply may have killed the tween, and then onUpdate must not run.
    if (onUpdate && !dead) onUpdate();
}

// Jumps to the end value at once. A tween still in its delay is started first, so that its start
// value is read and onStart runs before onComplete; onUpdate is not called. If the target is gone,
// the tween just dies without any callback.
void TweenCore::Complete() {
    if (dead) return;
    if (!TargetAlive()) {
        dead = true;
        return;
    }
    if (!started) {
        Start();
        if (!Active()) return;
    }
    // Set before the setter and onComplete run, so completing the tween again from inside them
    // returns at once.
    dead = true;
    bool backAtStart = loopType == LoopType::Yoyo && loops > 0 && loops % 2 == 0;
    completedLoops = loops < 0 ? completedLoops + 1 : loops;
    Apply(backAtStart ? 0.0f : 1.0f);
    if (onComplete) onComplete();
}

namespace {

// A failing callback, getter or setter stops its tween; the frame goes on.
template <class F>
void Guarded(TweenCore& t, F f) {
    // Nothing thrown leaves this function, which also lets the manager's pass go on to restore its
    // depth count.
    try {
        f();
    } catch (const std::exception& e) {
        t.dead = true;
        Log::Error(std::string("Tween failed: ") + e.what());
    } catch (...) {
        t.dead = true;
        Log::Error("Tween failed.");
    }
}

template <class T>
T Interp(const T& a, const T& b, float e) {
    // The ends are returned as they are, since a + (b - a) can miss b by a rounding error. Values
    // of e outside 0..1 extrapolate: from 10 to 20 at 1.1 gives 21.
    if (e == 1) return b;
    if (e == 0) return a;
    return a + (b - a) * e;
}

template <>
Color Interp(const Color& a, const Color& b, float e) {
    if (e == 1) return b;
    if (e == 0) return a;
    return Color::Lerp(a, b, e);
}

// Spherical interpolation along the shorter arc; e outside 0..1 carries on along the same arc.
template <>
Quaternion Interp(const Quaternion& a, const Quaternion& b, float e) {
    if (e == 1) return b;
    if (e == 0) return a;
    Quaternion c = b;
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // A quaternion and its negative are the same rotation; a negative dot means the negated one is
    // nearer.
    if (dot < 0) {
        c = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    auto normalise = [](Quaternion q) {
        float m = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        // A zero length yields the default quaternion instead of a division by zero.
        return m > 0 ? Quaternion{q.x / m, q.y / m, q.z / m, q.w / m} : Quaternion{};
    };
    // For nearly equal rotations (under about 3.6 degrees apart) the perpendicular below would
    // come from a difference close to zero, so the components are blended linearly instead.
    if (dot > 0.9995f)
        return normalise(
            {a.x + (c.x - a.x) * e, a.y + (c.y - a.y) * e, a.z + (c.z - a.z) * e, a.w + (c.w - a.w) * e});
    // The angle between quaternions is half the rotation: for a turn of 90 degrees acos gives 45,
    // and e = 0.5 makes theta 22.5, a turn of 45 degrees.
    float theta = std::acos(std::clamp(dot, -1.0f, 1.0f)) * e;
    // The part of c at right angles to a, at unit length; a and perp span the arc, and theta picks
    // the point on it.
    Quaternion perp = normalise({c.x - a.x * dot, c.y - a.y * dot, c.z - a.z * dot, c.w - a.w * dot});
    float co = std::cos(theta), si = std::sin(theta);
    return normalise(
        {a.x * co + perp.x * si, a.y * co + perp.y * si, a.z * co + perp.z * si, a.w * co + perp.w * si});
}

// The start value is read once, and each step is computed from the two ends rather than from the
// last value. Rounding does not build up, every loop restarts from the same value, and what others
// write to the property meanwhile is overwritten.
template <class T>
struct ValueTween final : TweenCore {
    std::function<T()> get;
    std::function<void(T)> set;
    T from{}, to{};
    void Begin() override { from = get(); }
    void Apply(float e) override { set(Interp(from, to, e)); }
};

template <class T>
TweenHandle Make(std::function<T()> get, std::function<void(T)> set, T to, float duration,
                 const Object* target) {
    auto t = std::make_shared<ValueTween<T>>();
    t->get = std::move(get);
    t->set = std::move(set);
    t->to = to;
    t->duration = duration;
    // The defaults are copied now, so changing them later leaves existing tweens as they are.
    t->ease = TweenManager::defaultEase;
    t->realTime = TweenManager::defaultRealTime;
    if (target) {
        t->bound = true;
        // The tween holds the target's life token, not its pointer. Without a target it stays
        // unbound and runs until it ends or is killed.
        t->target = target->life();
    }
    return TweenManager::Current().Add(std::move(t));
}

// The world pointer is only compared, never followed, so it may dangle until the entry is swept.
// The weak manager pointer shows when that is due.
struct Installed {
    World* world;
    std::weak_ptr<TweenManager> manager;
};

std::vector<Installed>& Registry() {
    // Never destroyed: a world may outlive static destruction.
    static auto* r = new std::vector<Installed>();
    return *r;
}

} // namespace
} // namespace detail

// ---- handle ----

std::shared_ptr<detail::TweenCore> TweenHandle::Live() const {
    // The returned pointer keeps the tween alive while the caller uses it. It is null for a
    // finished tween, which is why the setters below then do nothing.
    auto c = core_.lock();
    return c && c->Active() ? c : nullptr;
}

bool TweenHandle::IsActive() const {
    return Live() != nullptr;
}

// False while the tween is still waiting out its delay, unlike IsActive.
bool TweenHandle::IsPlaying() const {
    auto c = Live();
    return c && c->started;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto c = Live()) c->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    // Once the tween has started a new delay is ignored; before that, it restarts the wait in
    // full.
    if (auto c = Live(); c && !c->started) {
        c->delay = std::max(0.0f, seconds);
        c->delayLeft = c->delay;
    }
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    if (auto c = Live()) {
        // Any negative count means endless and is stored as -1; zero becomes one loop.
        c->loops = loops < 0 ? -1 : std::max(1, loops);
        c->loopType = type;
    }
    return *this;
}

TweenHandle& TweenHandle::SetRealTime(bool ignoreTimeScale) {
    if (auto c = Live()) c->realTime = ignoreTimeScale;
    return *this;
}

// Replaces the earlier binding; null unbinds the tween, so no object's destruction ends it any
// more.
TweenHandle& TweenHandle::SetTarget(const Object* target) {
    if (auto c = Live()) {
        c->bound = target != nullptr;
        c->target = target ? target->life() : nullptr;
    }
    return *this;
}

TweenHandle& TweenHandle::OnStart(std::function<void()> fn) {
    if (auto c = Live()) c->onStart = std::move(fn);
    return *this;
}

TweenHandle& TweenHandle::OnUpdate(std::function<void()> fn) {
    if (auto c = Live()) c->onUpdate = std::move(fn);
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    if (auto c = Live()) c->onComplete = std::move(fn);
    return *this;
}

// A plain kill leaves the value where it is and calls no onComplete. With complete set, the
// callbacks run inside this call, guarded as they are in a frame.
void TweenHandle::Kill(bool complete) {
    auto c = core_.lock();
    if (!c || c->dead) return;
    if (complete)
        detail::Guarded(*c, [&] { c->Complete(); });
    else
        c->dead = true;
}

// This and the readers below still answer for a dead tween until the manager drops it, and return
// 0 after that.
float TweenHandle::Duration() const {
    auto c = core_.lock();
    return c ? c->duration : 0;
}
float TweenHandle::Delay() const {
    auto c = core_.lock();
    return c ? c->delay : 0;
}
int TweenHandle::Loops() const {
    auto c = core_.lock();
    return c ? c->loops : 0;
}
double TweenHandle::Elapsed() const {
    auto c = core_.lock();
    return c ? c->elapsed : 0;
}
int TweenHandle::CompletedLoops() const {
    auto c = core_.lock();
    return c ? c->completedLoops : 0;
}

void TweenHandle::await_suspend(Routine::Handle h) const {
    // The weak pointer keeps a waiting routine from prolonging the tween. The wait ends when the
    // tween is killed as well as when it completes.
    std::weak_ptr<detail::TweenCore> w = core_;
    detail::SuspendPolling(h, [w] {
        auto c = w.lock();
        return !c || !c->Active();
    });
}

bool TweenHandle::operator==(const TweenHandle& o) const {
    // Compares ownership rather than locked pointers, so handles of different tweens stay unequal
    // after both have expired. Two empty handles are equal.
    return !core_.owner_before(o.core_) && !o.core_.owner_before(core_);
}

// ---- manager ----

TweenManager& TweenManager::Current() {
    if (World* w = World::Current()) return InstallInto(*w);
    // Without a world no hook drives this manager; its tweens move only when Update is called.
    static TweenManager standalone;
    return standalone;
}

TweenManager& TweenManager::InstallInto(World& world) {
    auto& reg = detail::Registry();
    // A world's manager dies with the world's hooks, so an address reused by a later world never
    // finds the earlier world's manager.
    std::erase_if(reg, [](const detail::Installed& e) { return e.manager.expired(); });
    for (auto& e : reg)
        if (e.world == &world)
            if (auto m = e.manager.lock()) return *m;
    auto m = std::make_shared<TweenManager>();
    World* w = &world;
    // The hook's copy of m is the only lasting owner of the manager, as the registry holds it
    // weakly.
    world.AddHook(World::Phase::Tweens, [m, w] {
        const Clock& c = w->clock();
        m->UpdateFrame(c.deltaTime, c.unscaledDeltaTime, c.frameCount);
        // Tweens still running ask for the next frame.
        if (m->ActiveCount() > 0) w->KeepAwake();
    });
    reg.push_back({w, m});
    return *m;
}

TweenHandle TweenManager::Add(std::shared_ptr<detail::TweenCore> tween) {
    if (!tween) return {};
    if (World* w = World::Current()) {
        // The pass of this same frame skips the tween, which would otherwise be charged for time
        // that went by before it was made.
        tween->bornFrame = w->clock().frameCount;
        w->KeepAwake(); // its first step is in the next frame
    }
    TweenHandle h(tween);
    tweens_.push_back(std::move(tween));
    return h;
}

void TweenManager::Update(float scaledDt, float realDt) {
    // No clock reaches this frame number, so tweens stamped with a frame are not held back.
    Run(scaledDt, realDt, std::numeric_limits<std::uint64_t>::max());
}

void TweenManager::UpdateFrame(float scaledDt, float realDt, std::uint64_t frame) {
    Run(scaledDt, realDt, frame);
}

void TweenManager::Run(float scaledDt, float realDt, std::uint64_t skipFrame) {
    // A callback may run another pass from inside this one. Only the outermost pass erases,
    // because erasing in an inner one would shift the entries under the outer loop's index.
    ++depth_;
    // Tweens made by callbacks during this pass are appended and wait for the next one.
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Points at the tween itself, not at its slot, as a callback that adds a tween may
        // reallocate the vector.
        detail::TweenCore* t = tweens_[i].get();
        if (t->dead) continue;
        if (!t->TargetAlive()) {
            t->dead = true;
            continue;
        }
        if (t->bornFrame == skipFrame) continue;
        double dt = t->realTime ? realDt : scaledDt;
        detail::Guarded(*t, [&] { t->Advance(dt); });
    }
    --depth_;
    if (depth_ == 0) std::erase_if(tweens_, [](const auto& t) { return t->dead; });
}

void TweenManager::KillAll(bool complete) {
    // Works on a copy, since completing a tween runs callbacks that may add to tweens_. Tweens
    // added that way are not killed.
    std::vector<std::shared_ptr<detail::TweenCore>> all = tweens_;
    for (auto& t : all)
        TweenHandle(t).Kill(complete);
}

// Matches by life token, which is read from the target, so the object must still exist. The hits
// are gathered first because completing them can change tweens_.
void TweenManager::KillTarget(const Object* target, bool complete) {
    if (!target) return;
    std::vector<std::shared_ptr<detail::TweenCore>> hit;
    for (auto& t : tweens_)
        if (t->bound && t->target == target->life()) hit.push_back(t);
    for (auto& t : hit)
        TweenHandle(t).Kill(complete);
}

std::size_t TweenManager::ActiveCount() const {
    // Dead tweens stay in the list until a pass ends, so its size would count too many.
    return static_cast<std::size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->Active(); }));
}

bool TweenManager::IsTweening(const Object* target) const {
    if (!target) return false;
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const auto& t) { return t->Active() && t->bound && t->target == target->life(); });
}

// ---- makers ----

TweenHandle Tween::To(std::function<float()> get, std::function<void(float)> set, float to, float duration,
                      const Object* target) {
    return detail::Make<float>(std::move(get), std::move(set), to, duration, target);
}
TweenHandle Tween::To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to,
                      float duration, const Object* target) {
    return detail::Make<Vector2>(std::move(get), std::move(set), to, duration, target);
}
TweenHandle Tween::To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to,
                      float duration, const Object* target) {
    return detail::Make<Vector3>(std::move(get), std::move(set), to, duration, target);
}
TweenHandle Tween::To(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration,
                      const Object* target) {
    return detail::Make<Color>(std::move(get), std::move(set), to, duration, target);
}

TweenHandle Tween::Value(float from, float to, float duration, std::function<void(float)> onValue,
                         const Object* target) {
    // The getter returns the fixed from value, so a delay does not alter where the tween starts.
    return detail::Make<float>([from] { return from; }, std::move(onValue), to, duration, target);
}

TweenHandle Tween::Colour(const Object* target, std::function<Color()> get, std::function<void(Color)> set,
                          Color to, float duration) {
    return detail::Make<Color>(std::move(get), std::move(set), to, duration, target);
}

TweenHandle Tween::Fade(const Object* target, std::function<Color()> get, std::function<void(Color)> set,
                        float alpha, float duration) {
    auto readAlpha = [get] { return get().a; };
    auto writeAlpha = [get, set](float a) {
        Color c = get();
        c.a = a;
        set(c);
    };
    return detail::Make<float>(readAlpha, writeAlpha, alpha, duration, target);
}

TweenHandle Tween::Alpha(const Object* target, std::function<float()> get, std::function<void(float)> set,
                         float alpha, float duration) {
    return detail::Make<float>(std::move(get), std::move(set), alpha, duration, target);
}

// The transform lambdas hold the transform by address: the binding to its scene object guarantees
// they never run after the object is destroyed.
TweenHandle Tween::Move(Transform& t, Vector3 worldPosition, float duration) {
    Transform* p = &t;
    return detail::Make<Vector3>([p] { return p->position(); }, [p](Vector3 v) { p->SetPosition(v); },
                                 worldPosition, duration, t.gameObject());
}

TweenHandle Tween::LocalMove(Transform& t, Vector3 localPosition, float duration) {
    Transform* p = &t;
    return detail::Make<Vector3>([p] { return p->localPosition; }, [p](Vector3 v) { p->localPosition = v; },
                                 localPosition, duration, t.gameObject());
}

// Only x is written, so a LocalMoveY on the same transform can run alongside, whereas LocalMove
// writes all three components at every step.
TweenHandle Tween::LocalMoveX(Transform& t, float x, float duration) {
    Transform* p = &t;
    return detail::Make<float>([p] { return p->localPosition.x; }, [p](float v) { p->localPosition.x = v; },
                               x, duration, t.gameObject());
}

TweenHandle Tween::LocalMoveY(Transform& t, float y, float duration) {
    Transform* p = &t;
    return detail::Make<float>([p] { return p->localPosition.y; }, [p](float v) { p->localPosition.y = v; },
                               y, duration, t.gameObject());
}

TweenHandle Tween::AnchoredMove(Transform& t, Vector2 anchoredPosition, float duration) {
    SceneObject* obj = t.gameObject();
    if (!obj->rectTransform()) {
        Log::Error("Tween: '" + obj->Path() + "' has no rectangle transform to move");
        // An empty handle accepts every later call and ignores it, so callers can chain on it
        // unchecked.
        return {};
    }
    // The rectangle transform lives as long as its object, to which the tween is bound.
    RectTransform* r = obj->rectTransform();
    return detail::Make<Vector2>([r] { return r->anchoredPosition; },
                                 [r](Vector2 v) { r->anchoredPosition = v; }, anchoredPosition, duration,
                                 obj);
}

TweenHandle Tween::Scale(Transform& t, Vector3 localScale, float duration) {
    Transform* p = &t;
    return detail::Make<Vector3>([p] { return p->localScale; }, [p](Vector3 v) { p->localScale = v; },
                                 localScale, duration, t.gameObject());
}

TweenHandle Tween::LocalRotate(Transform& t, Vector3 localEulerAngles, float duration) {
    Transform* p = &t;
    // The angles become a single quaternion, so whole turns are lost: from 0 to 270 degrees about
    // one axis turns 90 the other way, and 360 does not move at all.
    return detail::Make<Quaternion>([p] { return p->localRotation; },
                                    [p](Quaternion q) { p->localRotation = q; },
                                    Quaternion::Euler(localEulerAngles), duration, t.gameObject());
}

} // namespace engine
