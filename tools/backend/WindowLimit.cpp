#include "WindowLimit.h"

#include <stdexcept>

namespace backend {
namespace {
constexpr std::int64_t kSweepEveryMs = 60 * 1000;
} // namespace

WindowLimit::WindowLimit(LimitStore& store, std::string scope, int limit, Clock::duration window, Now now)
    : store(store), scope(std::move(scope)), limit(limit),
      windowMs(std::chrono::duration_cast<std::chrono::milliseconds>(window).count()), now(std::move(now)) {
    if (limit < 1) throw std::invalid_argument("a limit must be at least 1");
}

std::int64_t WindowLimit::Millis(Clock::time_point t) const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

void WindowLimit::Sweep(std::int64_t t) {
    std::int64_t last = lastSweep.load();
    if (t - last < kSweepEveryMs || !lastSweep.compare_exchange_strong(last, t)) return;
    store.ForgetEventsUpTo(scope, t - windowMs);
}

bool WindowLimit::Admit(const std::string& key) {
    const std::int64_t t = Millis(now());
    Sweep(t);
    return store.RecordEventBelow(scope, key, t, t - windowMs, limit);
}

bool WindowLimit::IsReached(const std::string& key) {
    const std::int64_t t = Millis(now());
    return store.CountEvents(scope, key, t - windowMs) >= limit;
}

void WindowLimit::Record(const std::string& key) {
    const std::int64_t t = Millis(now());
    Sweep(t);
    store.RecordEvent(scope, key, t);
}

void WindowLimit::Clear(const std::string& key) {
    store.ClearEvents(scope, key);
}

} // namespace backend
