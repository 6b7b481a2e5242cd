#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace backend {

// Counts failed password checks per id code over a sliding window. Thread-safe.
class SignInLimiter {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    SignInLimiter(int maxFailures, Clock::duration window, Now now = Clock::now);

    // True once maxFailures failures fall inside the window; a correct password is refused then too.
    bool IsBlocked(const std::string& idCode);
    void RecordFailure(const std::string& idCode);
    void RecordSuccess(const std::string& idCode);

private:
    void Expire(std::deque<Clock::time_point>& failures, Clock::time_point now) const;

    int maxFailures;
    Clock::duration window;
    Now now;
    std::mutex mutex;
    std::unordered_map<std::string, std::deque<Clock::time_point>> failuresById;
};

} // namespace backend
