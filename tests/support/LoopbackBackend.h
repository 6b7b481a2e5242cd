#pragma once

// The reference backend in-process for the app's tests: its service over a SQLite file, served either
// by its own HTTP server (the real wire, token check included) or by a recording server that keeps
// every request and can answer any of them with a scripted reply (failures, hangs, slow answers).

#include "BackendServer.h"
#include "BackendService.h"
#include "PasswordVault.h"
#include "SqliteBackendStore.h"
#include "TownsData.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

inline const std::string kAppToken = "0123456789abcdef0123456789abcdef";

class BackendService {
public:
    explicit BackendService(const std::string& dbPath) : store(dbPath) {
        backend::ServiceOptions options;
        // Beside the database, as tovra-backend keeps it: a restart on the same file opens its passwords.
        options.passwordKey = backend::PasswordVault::LoadOrCreateKeyFile(dbPath + ".key");
        options.hashIterations = 1000; // the real count costs a second per sign-in
        options.towns = backend::ParseTownsCsv(backend::BuiltInTownsCsv());
        service = std::make_unique<backend::BackendService>(store, std::move(options));
    }
    backend::BackendService& operator*() { return *service; }
    backend::BackendService* operator->() { return service.get(); }

private:
    backend::SqliteBackendStore store;
    std::unique_ptr<backend::BackendService> service;
};

// tovra-backend's own server on a free loopback port.
class RealBackend {
public:
    explicit RealBackend(const std::string& dbPath) : service(dbPath), server(*service, kAppToken) {
        port = server.Bind("127.0.0.1", 0);
        server.Start();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
    BackendService service;
    backend::BackendServer server;
    int port = -1;
};

struct Recorded {
    std::string method, path, token, contentType, body, remoteAddr;
    std::vector<std::pair<std::string, std::string>> fields; // in the order sent
    std::string Field(const std::string& name) const {
        for (auto& [k, v] : fields)
            if (k == name) return v;
        return {};
    }
};

struct Reply {
    int status = 200;
    std::string body;
    bool hang = false; // accept and never answer (until the server stops)
    std::chrono::milliseconds delay{0};
    // Sends the body a byte at a time, one each so often, then blanks until the server stops: an
    // answer that never ends but never stalls either.
    std::chrono::milliseconds trickle{0};
};

// Records every request; answers from the script when it has a reply, else from the backend's
// service (the path after the base, as tovra-backend routes it).
class RecordingBackend {
public:
    explicit RecordingBackend(const std::string& dbPath) : service(dbPath) {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            Recorded r;
            r.method = req.method;
            r.path = req.path;
            r.token = req.get_header_value("X-Tovra-App-Token");
            r.contentType = req.get_header_value("Content-Type");
            r.body = req.body;
            r.remoteAddr = req.remote_addr;
            std::string_view body = req.body;
            while (!body.empty()) {
                auto end = body.find('&');
                auto pair = backend::DecodeForm(body.substr(0, end));
                for (auto& kv : pair)
                    r.fields.push_back(kv);
                body = end == std::string_view::npos ? std::string_view{} : body.substr(end + 1);
            }
            std::function<std::optional<Reply>(const Recorded&)> scripted;
            {
                std::lock_guard lock(mutex);
                requests.push_back(r);
                scripted = script;
            }
            std::optional<Reply> reply = scripted ? scripted(r) : std::nullopt;
            if (!reply) reply = Reply{200, Serve(r)};
            if (reply->hang) {
                std::unique_lock lock(mutex);
                stopping.wait(lock, [this] { return stopped; });
                return;
            }
            if (reply->delay.count() > 0) std::this_thread::sleep_for(reply->delay);
            res.status = reply->status;
            if (reply->trickle.count() > 0) {
                res.set_chunked_content_provider(
                    "application/json; charset=utf-8",
                    [this, body = reply->body, every = reply->trickle,
                     sent = std::make_shared<std::size_t>(0)](std::size_t, httplib::DataSink& sink) {
                        std::unique_lock lock(mutex);
                        if (stopping.wait_for(lock, every, [this] { return stopped; })) return false;
                        char next = *sent < body.size() ? body[(*sent)++] : ' ';
                        lock.unlock();
                        return sink.write(&next, 1);
                    });
                return;
            }
            res.set_content(reply->body, "application/json; charset=utf-8");
        };
        // One request per connection: a kept-alive connection would hold the stop for seconds.
        http.set_keep_alive_max_count(1);
        http.Get(".*", handle);
        http.Post(".*", handle);
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RecordingBackend() {
        {
            std::lock_guard lock(mutex);
            stopped = true;
        }
        stopping.notify_all();
        http.stop();
        thread.join();
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }

    void Script(std::function<std::optional<Reply>(const Recorded&)> fn) {
        std::lock_guard lock(mutex);
        script = std::move(fn);
    }
    std::vector<Recorded> Requests() {
        std::lock_guard lock(mutex);
        return requests;
    }
    // Requests whose path ends with the suffix ("/user/update").
    std::vector<Recorded> To(const std::string& suffix) {
        std::vector<Recorded> out;
        for (auto& r : Requests())
            if (r.path.size() >= suffix.size() &&
                r.path.compare(r.path.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(r);
        return out;
    }

    BackendService service;

private:
    std::string Serve(const Recorded& r) {
        backend::FormFields form(r.fields.begin(), r.fields.end()); // the first of repeated names wins
        auto ends = [&](const char* s) {
            std::string_view p = r.path, suffix = s;
            return p.size() >= suffix.size() && p.substr(p.size() - suffix.size()) == suffix;
        };
        const std::string client = backend::ClientKey(r.remoteAddr);
        if (ends("/user/session")) return service->SignIn(form, client);
        if (ends("/user/registry")) return service->Register(form, client);
        if (ends("/user/update")) return service->Update(form, client);
        if (ends("/lesson/session")) return service->ReportLesson(form);
        if (ends("/lookup/town")) return service->LookupTowns();
        return "OK";
    }

    httplib::Server http;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::condition_variable stopping;
    bool stopped = false;
    std::vector<Recorded> requests;
    std::function<std::optional<Reply>(const Recorded&)> script;
};

} // namespace testsupport
