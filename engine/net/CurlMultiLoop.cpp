#include "engine/net/CurlMultiLoop.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>

namespace engine::net_detail {

void PerformOnce(void* multi, const std::function<void(void* easy, int result)>& ended) {
    CURLM* m = static_cast<CURLM*>(multi);
    int stillRunning = 0;
    curl_multi_perform(m, &stillRunning);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m, &queued)) {
        // Both values are read before the call, since `ended` may remove the easy handle, after
        // which libcurl's message is no longer valid.
        if (message->msg == CURLMSG_DONE) ended(message->easy_handle, message->data.result);
    }
}

void Poll(void* multi, double seconds) {
    const int ms = static_cast<int>(std::clamp(seconds * 1000.0, 0.0, 1000.0));
    curl_multi_poll(static_cast<CURLM*>(multi), nullptr, 0, ms, nullptr);
}

bool WaitUntilIdle(void* multi, double timeoutSeconds, const std::function<bool()>& pumpUntilIdle) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(std::max(0.0, timeoutSeconds));
    for (;;) {
        // Pumping comes before the clock check, so even a timeout of 0 pumps once.
        if (pumpUntilIdle()) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        curl_multi_poll(static_cast<CURLM*>(multi), nullptr, 0,
                        static_cast<int>(std::min<long>(left.count(), 100)), nullptr);
    }
}

} // namespace engine::net_detail
