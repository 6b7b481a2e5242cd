#pragma once

#include "engine/core/Routine.h"
#include "engine/tween/Easing.h"

#include <functional>
#include <memory>

namespace engine {

class Object;

// How a tween with more than one cycle goes on: each cycle from the start again, or there and back.
enum class LoopType { Restart, Yoyo };

namespace detail {
struct TweenCore;
}

// A weak handle to a running tween. Once the tween has finished, been killed or lost its target,
// every call on the handle does nothing and IsActive is false. The setters return the handle so a
// tween is configured in one expression; the tween starts on its first update, so configuring it
// right after making it always takes effect.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

    bool IsActive() const;
    bool IsDone() const { return !IsActive(); }
    // Past its delay and running.
    bool IsPlaying() const;
    explicit operator bool() const { return IsActive(); }

    TweenHandle& SetEase(Ease ease);
    // Takes effect only before the tween has started.
    TweenHandle& SetDelay(float seconds);
    // loops: the number of cycles, -1 for endless.
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    // True: the tween runs on real time and ignores the time scale.
    TweenHandle& SetRealTime(bool ignoreTimeScale = true);
    // The tween dies, without completing, when this object is destroyed.
    TweenHandle& SetTarget(const Object* target);
    TweenHandle& OnStart(std::function<void()> fn);
    TweenHandle& OnUpdate(std::function<void()> fn);
    TweenHandle& OnComplete(std::function<void()> fn);

    // Stops the tween. With complete, it first jumps to its final value and runs its completion.
    void Kill(bool complete = false);

    float Duration() const;
    float Delay() const;
    int Loops() const;
    // Seconds run since the tween started (after its delay), over all cycles.
    double Elapsed() const;
    int CompletedLoops() const;

    // A routine can wait for a tween to end: co_await handle;
    bool await_ready() const { return IsDone(); }
    [[gnu::noinline]] void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}

    bool operator==(const TweenHandle& o) const;

private:
    std::shared_ptr<detail::TweenCore> Live() const;
    std::weak_ptr<detail::TweenCore> core_;
};

} // namespace engine
