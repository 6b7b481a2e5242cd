#pragma once

#include <functional>

namespace engine::net_detail {

// The two steps the HTTP and SMTP clients take over their libcurl multi handles (passed as void*
// so that no curl header leaks): a frame's pump, and a bounded wait for the last transfer.

// Drives the multi handle's transfers once and reports each one that has ended.
void PerformOnce(void* multi, const std::function<void(void* easy, int result)>& ended);

// Sleeps on the handle's sockets until one has something, or at most this long.
void Poll(void* multi, double seconds);

// Calls pumpUntilIdle (which pumps and says whether nothing is running any more) until it says so
// or the time is up, sleeping on the handle's sockets in between. False when the time ran out.
bool WaitUntilIdle(void* multi, double timeoutSeconds, const std::function<bool()>& pumpUntilIdle);

} // namespace engine::net_detail
