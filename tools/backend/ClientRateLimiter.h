#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace backend {

// At most maxRequests admitted requests per client over a sliding window. Refused requests are not
// counted, so a client that keeps asking gets through again once its oldest admitted request has
// left the window. Thread-safe: the check and the count are one step.
class ClientRateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    ClientRateLimiter(int maxRequests, Clock::duration window, Now now = Clock::now);

    // Counts the request and returns true, or returns false when the client is over its rate.
    bool Admit(const std::string& client);

private:
    void Expire(std::deque<Clock::time_point>& requests, Clock::time_point now) const;

    int maxRequests;
    Clock::duration window;
    Now now;
    std::mutex mutex;
    std::unordered_map<std::string, std::deque<Clock::time_point>> requestsByClient;
};

} // namespace backend
