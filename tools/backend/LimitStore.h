#pragma once

#include <cstdint>
#include <string>

namespace backend {

// Timestamped events per scope and key, behind the sign-in limits. The store keeps them, so that
// every server on one database counts the same requests. Times are milliseconds of the servers'
// wall clocks (kept in step by NTP). Implementations are thread-safe and throw StoreError.
class LimitStore {
public:
    virtual ~LimitStore() = default;

    // The events of the key later than after.
    virtual int CountEvents(const std::string& scope, const std::string& key, std::int64_t after) = 0;
    // Records an event of the key at `at` unless `limit` of its events are later than after, in one
    // step for every server at once. True when recorded.
    virtual bool RecordEventBelow(const std::string& scope, const std::string& key, std::int64_t at,
                                  std::int64_t after, int limit) = 0;
    virtual void RecordEvent(const std::string& scope, const std::string& key, std::int64_t at) = 0;
    virtual void ClearEvents(const std::string& scope, const std::string& key) = 0;
    // Forgets the scope's events up to before, whatever their key.
    virtual void ForgetEventsUpTo(const std::string& scope, std::int64_t before) = 0;
};

} // namespace backend
