#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "LimitStore.h"

namespace backend {

// At most `limit` events per key over a sliding window, counted in a LimitStore: the sign-in rate
// per client (Admit: refused requests are not counted, so a client that keeps asking gets through
// again once its oldest admitted request has left the window) and the failed passwords per client
// and id code (Record, IsReached, Clear). Each use names its own scope in the store.
class WindowLimit {
public:
    using Clock = std::chrono::system_clock;
    using Now = std::function<Clock::time_point()>;

    // Throws std::invalid_argument for a limit below 1.
    WindowLimit(LimitStore& store, std::string scope, int limit, Clock::duration window,
                Now now = Clock::now);

    // Counts the event and returns true, or returns false when the key is at its limit.
    bool Admit(const std::string& key);
    bool IsReached(const std::string& key);
    void Record(const std::string& key);
    void Clear(const std::string& key);

private:
    std::int64_t Millis(Clock::time_point t) const;
    // Now and then, events that have left the window are dropped from the store.
    void Sweep(std::int64_t now);

    LimitStore& store;
    std::string scope;
    int limit;
    std::int64_t windowMs;
    Now now;
    std::atomic<std::int64_t> lastSweep = 0;
};

} // namespace backend
