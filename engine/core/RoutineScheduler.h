#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;
class RoutineScheduler;

struct RoutineRecord {
    enum class Wait { None, Scaled, Real, NextFrame, EndOfFrame, Poll };

    std::uint64_t id = 0;
    RoutineScheduler* scheduler = nullptr;
    Component* owner = nullptr;
    std::shared_ptr<LifeToken> ownerLife;
    std::string name;
    std::vector<Routine::Handle> stack; // root first, the running leaf last
    bool running = false;
    bool stopRequested = false;
    bool failed = false;
    Wait wait = Wait::None;
    std::uint32_t waitSeq = 0;
    std::uint64_t waitFrame = 0;
    std::function<bool()> poll;
    bool pollBetweenFrames = false;
};

// Runs every routine of one world: timed waits in heaps, the other waits in per-kind lists, all
// resumed in start order. Finished children hand their parent back through a ready stack rather
// than resuming it from inside their own frame, so long chains never deepen the C++ stack.
class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();

    RoutineHandle Start(Component* owner, Routine routine, std::string name);
    void Stop(std::uint64_t id);
    void StopNamed(const Component* owner, const std::string& name);
    void StopAll(const Component* owner);
    bool IsRunning(std::uint64_t id) const;
    bool IsRunning(const Component* owner, const std::string& name) const;
    std::size_t Count() const { return records_.size(); }
    // Some routine is in the middle of a step (this call comes from inside it).
    bool AnyRunning() const;

    // Called as a frame begins, so that waits started before the routines phase count from now.
    void BeginFrame(double scaledTime, double realTime, std::uint64_t frame) {
        scaledNow_ = scaledTime;
        realNow_ = realTime;
        frame_ = frame;
    }
    // The routines phase of the frame BeginFrame opened, and that frame's end.
    void Tick();
    void TickEndOfFrame();
    // Resumes, outside any frame, the routines whose wait may end between frames and whose poll now
    // holds; how many it resumed.
    std::size_t ResumeBetweenFrames();
    // Stops every routine; one in the middle of its step (the caller, or what awaits it) is marked
    // and goes once the step returns, since its frame is still in use.
    void StopEverything();

    // For a loop that rests between frames: routines resumed so far (a count that only grows),
    // whether one waits for the next frame or its end, and the earliest timed wait of each clock
    // (infinity when none).
    std::uint64_t resumeCount() const { return resumes_; }
    bool HasFrameWaits() const { return !nextFrame_.empty() || !endOfFrame_.empty(); }
    double NextScaledWait() const;
    double NextRealWait() const;

    // For awaiters.
    void SuspendTimed(RoutineRecord& r, double seconds, bool real);
    void SuspendNextFrame(RoutineRecord& r);
    void SuspendEndOfFrame(RoutineRecord& r);
    void SuspendPoll(RoutineRecord& r, std::function<bool()> poll);
    void PushReady(Routine::Handle h) { ready_.push_back(h); }

    static RoutineScheduler* Current();
    static void SetCurrent(RoutineScheduler* s);

private:
    struct Timed {
        double time;
        std::uint64_t id;
        std::uint32_t seq;
        std::uint64_t frame;
    };
    struct Entry {
        std::uint64_t id;
        std::uint32_t seq;
        std::uint64_t frame;
    };

    void Run(RoutineRecord& r, Routine::Handle h);
    void Resume(std::uint64_t id, std::uint32_t seq);
    void Destroy(RoutineRecord& r);
    void Forget(RoutineRecord& r);
    RoutineRecord* Find(std::uint64_t id) const;

    std::unordered_map<std::uint64_t, std::unique_ptr<RoutineRecord>> records_;
    std::unordered_map<const Component*, std::vector<std::uint64_t>> byOwner_;
    std::vector<Timed> scaled_, real_;
    std::vector<Entry> nextFrame_, endOfFrame_, polling_;
    std::vector<Routine::Handle> ready_;
    std::uint64_t nextId_ = 1;
    double scaledNow_ = 0, realNow_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t resumes_ = 0;
};

} // namespace engine
