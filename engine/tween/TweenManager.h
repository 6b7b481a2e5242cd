#pragma once

#include "engine/tween/TweenHandle.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Object;
class World;

// Runs every tween of one world, in creation order, once a frame in the frame's tweens phase.
// A tween made during a frame gets its first update in the next frame's tweens phase, so its
// first step never counts time that passed before it existed.
class TweenManager {
public:
    TweenManager() = default;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The manager of the current world, installed into that world's frame on first use. With no
    // world, a stand-alone manager that only runs when updated by hand.
    static TweenManager& Current();
    // Installs a manager into the world's tweens phase (once per world) and returns it.
    static TweenManager& InstallInto(World& world);

    TweenHandle Add(std::shared_ptr<detail::TweenCore> tween);

    // Advances every live tween: scaled tweens by scaledDt, real-time ones by realDt.
    void Update(float scaledDt, float realDt);
    // As Update, skipping tweens born in this frame; the frame hook calls this.
    void UpdateFrame(float scaledDt, float realDt, std::uint64_t frame);

    void KillAll(bool complete = false);
    // Every tween bound to the target.
    void KillTarget(const Object* target, bool complete = false);
    std::size_t ActiveCount() const;
    bool IsTweening(const Object* target) const;

    // The time base of new tweens: false (scaled time) unless the app sets it.
    static inline bool defaultRealTime = false;
    static inline Ease defaultEase = kDefaultEase;

private:
    void Run(float scaledDt, float realDt, std::uint64_t skipFrame);

    std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
    int depth_ = 0;
};

} // namespace engine
