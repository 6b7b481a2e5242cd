/*
 * Keeps, per client, the times of its admitted requests in ascending order and admits another
 * while fewer than maxRequests lie within the window. Admit holds the mutex throughout, and Expire
 * relies on that.
 */
#include "ClientRateLimiter.h"

#include <stdexcept>

namespace backend {
namespace {
// Beyond this many tracked clients, idle ones are swept so that many addresses cannot grow the map
// forever.
constexpr std::size_t kSweepAbove = 10000;
} // namespace

ClientRateLimiter::ClientRateLimiter(int maxRequests, Clock::duration window, Now now)
    : maxRequests(maxRequests), window(window), now(std::move(now)) {
    if (maxRequests < 1) throw std::invalid_argument("the request rate must be at least 1");
}

void ClientRateLimiter::Expire(std::deque<Clock::time_point>& requests, Clock::time_point t) const {
    // The oldest time is in front, so the loop can stop at the first one still inside. With a 60 s
    // window, a request made at 0 s stops counting at exactly 60 s.
    while (!requests.empty() && t - requests.front() >= window)
        requests.pop_front();
}

bool ClientRateLimiter::Admit(const std::string& client) {
    std::lock_guard lock(mutex);
    Clock::time_point t = now();
    if (requestsByClient.size() > kSweepAbove) {
        for (auto it = requestsByClient.begin(); it != requestsByClient.end();) {
            Expire(it->second, t);
            it = it->second.empty() ? requestsByClient.erase(it) : std::next(it);
        }
    }
    auto& requests = requestsByClient[client];
    Expire(requests, t);
    if (static_cast<int>(requests.size()) >= maxRequests) return false;
    requests.push_back(t);
    return true;
}

} // namespace backend
