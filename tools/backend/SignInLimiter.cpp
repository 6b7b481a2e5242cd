/*
 * Remembers the times of recent failures for each id code and blocks a code while enough of them
 * lie inside the window. Old times are dropped only when a code is looked up or the map is swept,
 * and a success forgets the code. The public methods take the mutex; Expire relies on its caller
 * holding it.
 */
#include "SignInLimiter.h"

namespace backend {
namespace {
// Beyond this many tracked id codes, stale entries are swept so guessed codes cannot grow the map forever.
constexpr std::size_t kSweepAbove = 10000;
} // namespace

SignInLimiter::SignInLimiter(int maxFailures, Clock::duration window, Now now)
    : maxFailures(maxFailures), window(window), now(std::move(now)) {}

void SignInLimiter::Expire(std::deque<Clock::time_point>& failures, Clock::time_point t) const {
    // Times are appended in order, so the first fresh one ends the loop. With a 60 s window, a
    // failure at 0 s no longer counts at 60 s.
    while (!failures.empty() && t - failures.front() >= window)
        failures.pop_front();
}

bool SignInLimiter::IsBlocked(const std::string& idCode) {
    std::lock_guard lock(mutex);
    auto it = failuresById.find(idCode);
    if (it == failuresById.end()) return false;
    Expire(it->second, now());
    return static_cast<int>(it->second.size()) >= maxFailures;
}

void SignInLimiter::RecordFailure(const std::string& idCode) {
    std::lock_guard lock(mutex);
    Clock::time_point t = now();
    if (failuresById.size() > kSweepAbove) {
        for (auto it = failuresById.begin(); it != failuresById.end();) {
            Expire(it->second, t);
            it = it->second.empty() ? failuresById.erase(it) : std::next(it);
        }
    }
    auto& failures = failuresById[idCode];
    Expire(failures, t);
    failures.push_back(t);
}

void SignInLimiter::RecordSuccess(const std::string& idCode) {
    std::lock_guard lock(mutex);
    failuresById.erase(idCode);
}

} // namespace backend
