#pragma once

#include "engine/core/Object.h"
#include "engine/tween/TweenHandle.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace engine::detail {

// The state every tween shares; the value it moves lives in a subclass. Only the manager advances
// a tween; handles only read and configure it.
struct TweenCore {
    virtual ~TweenCore() = default;

    float duration = 0;
    double delayLeft = 0;
    float delay = 0;
    Ease ease = kDefaultEase;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool realTime = false;
    bool bound = false;
    std::shared_ptr<LifeToken> target;
    std::function<void()> onStart, onUpdate, onComplete;

    bool started = false;
    bool dead = false;
    double elapsed = 0;
    int completedLoops = 0;
    std::uint64_t bornFrame = 0;

    bool TargetAlive() const { return !bound || (target && target->alive); }
    bool Active() const { return !dead && TargetAlive(); }

    // Reads the start value from the target.
    virtual void Begin() = 0;
    // Writes the value at eased progress e (0 is the start, 1 the end; may overshoot).
    virtual void Apply(float e) = 0;

    // Advances by dt seconds of this tween's clock.
    void Advance(double dt);
    // Jumps to the final value and completes.
    void Complete();

private:
    void Start();
    void Finish();
};

} // namespace engine::detail
