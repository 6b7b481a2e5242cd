#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

class RoutineScheduler;
struct RoutineRecord;

// A timed routine: a coroutine started on a component, resumed only by the scheduler.
// Rules for writers: member functions or capture-less free functions; parameters by value; after
// any co_await, re-check through a Ref whatever the routine's own component does not own.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        [[gnu::noinline]] void await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    template <class T>
    struct PollAwaiter;

    struct promise_type {
        RoutineRecord* record = nullptr;
        std::coroutine_handle<promise_type> parent;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        // Any shared handle whose target answers IsDone() (requests, scene loads) is awaitable.
        template <class T>
        requires requires(const T& t) {
            { t.IsDone() } -> std::convertible_to<bool>;
        }
        PollAwaiter<T> await_transform(std::shared_ptr<T> p) { return PollAwaiter<T>(std::move(p)); }
        template <class A>
        A&& await_transform(A&& a) {
            return std::forward<A>(a);
        }
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // Awaiting a routine that has not started runs it as a child of the awaiting one: it starts at
    // once, and the parent resumes in the same frame the child ends.
    bool await_ready() const noexcept { return !handle_; }
    [[gnu::noinline]] bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// What a routine waits for. Every awaiter hands the awaiting routine to the scheduler.
struct WaitSeconds {
    explicit WaitSeconds(double s, bool real) : seconds(s), realTime(real) {}
    double seconds;
    bool realTime;
    bool await_ready() const noexcept { return false; }
    [[gnu::noinline]] void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

inline WaitSeconds Seconds(double s) {
    return WaitSeconds(s, false);
}
inline WaitSeconds RealSeconds(double s) {
    return WaitSeconds(s, true);
}

struct WaitNextFrame {
    WaitNextFrame() = default;
    bool await_ready() const noexcept { return false; }
    [[gnu::noinline]] void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
inline WaitNextFrame NextFrame() {
    return WaitNextFrame();
}

struct WaitEndOfFrame {
    WaitEndOfFrame() = default;
    bool await_ready() const noexcept { return false; }
    [[gnu::noinline]] void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
inline WaitEndOfFrame EndOfFrame() {
    return WaitEndOfFrame();
}

// Checked once a frame; continues at once when already true.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    [[gnu::noinline]] void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
inline WaitUntil Until(std::function<bool()> p) {
    return WaitUntil(std::move(p));
}

namespace detail {
// betweenFrames: the wait may also end between two frames, as soon as the poll holds (see
// World::RunBetweenFrames).
void SuspendPolling(Routine::Handle h, std::function<bool()> poll, bool betweenFrames = false);
} // namespace detail

template <class T>
struct Routine::PollAwaiter {
    explicit PollAwaiter(std::shared_ptr<T> p) : target(std::move(p)) {}
    std::shared_ptr<T> target;
    bool await_ready() const { return !target || target->IsDone(); }
    [[gnu::noinline]] void await_suspend(Handle h) {
        std::shared_ptr<T> t = target;
        constexpr bool betweenFrames = requires {
            T::kResumesBetweenFrames;
        };
        detail::SuspendPolling(
            h, [t] { return t->IsDone(); }, betweenFrames);
    }
    void await_resume() const noexcept {}
};

// A started routine, as seen from outside: awaitable (by polling) and stoppable.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::uint64_t id) : id_(id) {}
    std::uint64_t id() const { return id_; }
    bool IsDone() const;
    void Stop() const;
    explicit operator bool() const { return id_ != 0; }

    bool await_ready() const { return IsDone(); }
    [[gnu::noinline]] void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}

private:
    std::uint64_t id_ = 0;
};

} // namespace engine
