#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace backend {

// Database connections shared by the server's threads: each caller leases one for an operation and
// gives it back, so no two threads use a connection at once and none waits for another's query
// unless every connection is in use. Connections are opened when first needed, up to the limit.
template <typename Connection>
class ConnectionPool {
public:
    using Open = std::function<std::unique_ptr<Connection>()>;

    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Connection> connection)
            : pool(&pool), connection(std::move(connection)) {}
        Lease(Lease&& other) noexcept
            : pool(std::exchange(other.pool, nullptr)), connection(std::move(other.connection)) {}
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (pool) pool->GiveBack(std::move(connection));
        }
        Connection& operator*() const { return *connection; }
        Connection* operator->() const { return connection.get(); }
        // A connection found broken is closed instead of going back; the next lease opens a new one.
        void Discard() { connection.reset(); }

    private:
        ConnectionPool* pool;
        std::unique_ptr<Connection> connection;
    };

    ConnectionPool(Open open, std::size_t maxConnections)
        : open(std::move(open)), maxConnections(maxConnections) {}

    // Waits while every connection is leased; throws what opening a new one throws.
    Lease Acquire() {
        std::unique_lock lock(mutex);
        returned.wait(lock, [this] { return !idle.empty() || leased < maxConnections; });
        ++leased;
        if (!idle.empty()) {
            std::unique_ptr<Connection> connection = std::move(idle.back());
            idle.pop_back();
            return Lease(*this, std::move(connection));
        }
        lock.unlock();
        try {
            return Lease(*this, open());
        } catch (...) {
            GiveBack(nullptr);
            throw;
        }
    }

    // Closes the connections not in use: after one was found dropped, the others (a restarted
    // server) likely were too.
    void DiscardIdle() {
        std::vector<std::unique_ptr<Connection>> dropped;
        std::lock_guard lock(mutex);
        dropped.swap(idle);
    }

private:
    void GiveBack(std::unique_ptr<Connection> connection) {
        {
            std::lock_guard lock(mutex);
            --leased;
            if (connection) idle.push_back(std::move(connection));
        }
        returned.notify_one();
    }

    Open open;
    std::size_t maxConnections;
    std::mutex mutex;
    std::condition_variable returned;
    std::vector<std::unique_ptr<Connection>> idle;
    std::size_t leased = 0;
};

} // namespace backend
