// One synchronisation pass over 200 pending users with 5 lessons each against tovra-backend on
// loopback: the time per request beside the frame period, and the frame time while the pass runs.
//
// A pass takes seconds, so this is a whole-program timing printed as a table rather than a
// repeated micro-benchmark. The world is stepped with the app's 1/60 s and no sleep, so every frame
// time measured is work done on the main thread, and the pass goes as fast as the requests allow.
//
// Users are registered by their first "/user/update", which costs the backend one PBKDF2 of the
// password; the pass runs once with the backend's own work factor and once with a low one (as the
// tests use), and the difference is the hashing.
//
//   bench_sync [--users N] [--lessons N] [--topics N] [--paced | --paced-only]
// --paced adds a third run paced to the 1/60 s frame boundary as the app's loop is: it rests to the
// next frame taking answers in as they arrive, and the pass goes on between frames. --paced-only runs
// that one alone.
#include "AppWiring.h"
#include "backend/TovraCommunications.h"
#include "userdata/TovraSaveCache.h"
#include "userdata/UserData.h"

#include "engine/core/Config.h"
#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/testing/Harness.h"

#include "BackendServer.h"
#include "BackendService.h"
#include "PasswordHasher.h"
#include "PasswordVault.h"
#include "SqliteBackendStore.h"
#include "TownsData.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Tovra::Framework::Managers;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kFramePeriodMs = 1000.0 / 60.0;

struct Shape {
    int users = 200;
    int lessons = 5;
    int topics = 3;
};

struct RunConfig {
    std::string name;
    int hashIterations = backend::PasswordHasher::DefaultIterations;
    bool paced = false;
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Stats {
    std::size_t count = 0;
    double mean = 0, p50 = 0, p95 = 0, max = 0, total = 0;
};

Stats Summarise(std::vector<double> v) {
    Stats s;
    s.count = v.size();
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.total = std::accumulate(v.begin(), v.end(), 0.0);
    s.mean = s.total / static_cast<double>(v.size());
    auto at = [&](double q) {
        auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
        return v[std::min(i, v.size() - 1)];
    };
    s.p50 = at(0.50);
    s.p95 = at(0.95);
    s.max = v.back();
    return s;
}

// A token made for this run: the backend and the app are handed the same one.
std::string RandomToken() {
    std::random_device rd;
    std::string out;
    for (int i = 0; i < 32; ++i)
        out += "0123456789abcdef"[rd() % 16];
    return out;
}

std::string MakeTempDir(const std::string& stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* made = ::mkdtemp(buf.data());
    return made ? made : "";
}

// A user as the registration form leaves it, with lessons played offline: nothing accepted yet.
UserData PendingUser(int index, const Shape& shape) {
    UserData u(fmt::format("0801{:09d}", 199000000 + index));
    u.first_name = "Usuaria";
    u.last_name = fmt::format("Prueba {}", index);
    u.gender = index % 2 ? "f" : "m";
    u.privacy = "1";
    u.birthdate = "1990-3-5 00:00:00";
    u.phone_number = fmt::format("9{:07d}", index);
    u.password = fmt::format("clave-{:03d}-{}", index, index * 7919 % 1000);
    u.email = fmt::format("usuaria{}@example.org", index);
    u.town_id = "4";
    u.town = "Jutiapa";
    u.campaign_id = "2";
    for (int l = 1; l <= shape.lessons; ++l) {
        Lesson lesson(l);
        for (int t = 1; t <= shape.topics; ++t) {
            auto topic = std::make_shared<LessonTopic>(l * 10 + t);
            topic->lesson_id = l;
            topic->begin_date = fmt::format("2026-01-{:02d} 10:{:02d}:00", l, t * 5);
            topic->end_date = fmt::format("2026-01-{:02d} 10:{:02d}:00", l, t * 5 + 4);
            topic->play_time = 240;
            topic->SetValueForKey("respuesta", std::to_string(index + t));
            topic->SetValueForKey("ahorro", std::to_string(100 * l));
            lesson.topic_played.push_back(topic);
        }
        u.lessons_played.push_back(std::move(lesson));
    }
    return u;
}

// What one frame did, as far as the log tells: the slow frames are named by what ran in them.
struct Frame {
    double ms = 0;
    int answers = 0;     // request answers handled
    int fileWrites = 0;  // user files written (write, fsync, rename)
    int usersOpened = 0; // user files read to start a user's step
};

struct RunResult {
    RunConfig config;
    double passMs = 0;
    double startCallMs = 0;
    std::vector<double> updateMs, lessonMs, requestMs;
    std::vector<int> framesPerRequest;
    std::vector<Frame> frames;
    std::vector<Frame> between;     // work done between frames (paced runs)
    std::vector<double> userTailMs; // last answer of a user to the next user's update: file write, next file
    std::vector<double> saveMs; // one SaveUserData of a pending user (write, fsync, rename), before the pass
    int acceptedUsers = 0, acceptedLessons = 0, failedLines = 0;
    bool ended = false;
    int filesAccepted = 0, fileLessonsAccepted = 0; // as the user files say after the pass
};

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

void ResetAppSingletons() {
    TovraCommunications::instance.Reset();
    TovraSaveCache::instance.Reset();
    TovraSaveCache::synching = false;
}

RunResult RunPass(const RunConfig& config, const Shape& shape) {
    RunResult result;
    result.config = config;
    const std::string serverDir = MakeTempDir("tovra-bench-sync-backend");
    const std::string token = RandomToken();

    backend::SqliteBackendStore store(serverDir + "/backend.db");
    backend::ServiceOptions options;
    options.hashIterations = config.hashIterations;
    options.passwordKey = backend::PasswordVault::NewKey();
    options.towns = backend::ParseTownsCsv(backend::BuiltInTownsCsv());
    backend::BackendService service(store, std::move(options));
    backend::BackendServer server(service, token);
    const int port = server.Bind("127.0.0.1", 0);
    if (port <= 0) {
        std::fprintf(stderr, "tovra-backend cannot bind a loopback port\n");
        std::exit(2);
    }
    server.Start();
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    {
        engine::testing::Harness h; // a fresh app data folder; the backend's file is elsewhere
        ResetAppSingletons();
        engine::Config::Override("developmentHost", base);
        engine::Config::Override("productionHost", base);
        engine::Config::Override("appToken", token);
        engine::Config::Override("connectivityUrl", base + "/");
        TovraSaveCache* cache = TovraSaveCache::Instance();

        std::vector<std::string> idCodes;
        for (int i = 0; i < shape.users; ++i) {
            UserData user = PendingUser(i, shape);
            idCodes.push_back(user.id_code);
            auto t0 = Clock::now();
            bool saved = TovraSaveCache::SaveUserData(user);
            result.saveMs.push_back(Ms(Clock::now() - t0));
            if (!saved) {
                std::fprintf(stderr, "cannot write the pending user files\n");
                std::exit(2);
            }
        }
        engine::Log::ClearCapture();

        // Request boundaries from the pass's own panel lines, stamped as they are written.
        Frame* current = nullptr;
        int frameIndex = 0;
        Clock::time_point requestStart{};
        int requestStartFrame = 0;
        bool inRequest = false, updateRequest = false;
        Clock::time_point lastAnswer{};
        bool haveLastAnswer = false;
        auto endRequest = [&](Clock::time_point now) {
            if (!inRequest) return;
            double ms = Ms(now - requestStart);
            (updateRequest ? result.updateMs : result.lessonMs).push_back(ms);
            result.requestMs.push_back(ms);
            result.framesPerRequest.push_back(frameIndex - requestStartFrame);
            if (current) ++current->answers;
            lastAnswer = now;
            haveLastAnswer = true;
            // The next lesson's request goes out from the same resumption.
            requestStart = now;
            requestStartFrame = frameIndex;
            updateRequest = false;
        };
        cache->ui = [&](const std::string& line) {
            auto now = Clock::now();
            if (StartsWith(line, "Synching User: ")) {
                if (haveLastAnswer) result.userTailMs.push_back(Ms(now - lastAnswer));
                if (current) ++current->usersOpened;
                inRequest = true;
                updateRequest = true;
                requestStart = now;
                requestStartFrame = frameIndex;
            } else if (StartsWith(line, "Returned user id")) {
                ++result.acceptedUsers;
                endRequest(now);
            } else if (StartsWith(line, "Failed getting update response")) {
                ++result.failedLines;
                endRequest(now);
                inRequest = false;
            } else if (StartsWith(line, "Lesson ")) {
                if (line.find("synched, Ok.") != std::string::npos)
                    ++result.acceptedLessons;
                else
                    ++result.failedLines;
                endRequest(now);
            } else if (StartsWith(line, "Reviewing user")) {
                inRequest = false; // the last lesson's answer opened no request
            }
        };
        // The backend logs each request from its own threads; only the main thread's lines are the frame's.
        const auto mainThread = std::this_thread::get_id();
        int logListener = engine::Log::AddListener([&](engine::LogLevel, const std::string& text) {
            if (std::this_thread::get_id() != mainThread) return;
            if (current && text.find(" bytes written.") != std::string::npos) ++current->fileWrites;
        });

        result.frames.reserve(20000);
        const auto start = Clock::now();
        Frame startFrame;
        current = &startFrame;
        TovraSaveCache::SyncUserCache();
        result.startCallMs = Ms(Clock::now() - start);
        current = nullptr;
        const auto deadline = start + std::chrono::minutes(10);
        auto nextFrame = Clock::now();
        while (TovraSaveCache::synching && Clock::now() < deadline) {
            if (config.paced) {
                // As the app's loop rests to the next frame: answers are taken in as they arrive and
                // the pass goes on between frames.
                nextFrame += std::chrono::microseconds(16667);
                auto& http = engine::HttpClient::Instance();
                while (Clock::now() < nextFrame) {
                    if (http.RunningCount() == 0) {
                        std::this_thread::sleep_until(nextFrame);
                        break;
                    }
                    if (!http.WaitForActivity(
                            std::chrono::duration<double>(nextFrame - Clock::now()).count()))
                        continue;
                    // The main thread's work once an answer is in: the routines it lets go on.
                    Frame between;
                    current = &between;
                    auto t0 = Clock::now();
                    bool ran = h.world().RunBetweenFrames();
                    between.ms = Ms(Clock::now() - t0);
                    current = nullptr;
                    if (ran) result.between.push_back(between);
                }
            }
            Frame f;
            current = &f;
            ++frameIndex;
            auto t0 = Clock::now();
            h.StepFrames(1);
            f.ms = Ms(Clock::now() - t0);
            current = nullptr;
            result.frames.push_back(f);
        }
        result.passMs = Ms(Clock::now() - start);
        result.ended = !TovraSaveCache::synching;
        engine::Log::RemoveListener(logListener);
        cache->ui = nullptr;

        // The files must say what the backend accepted, or the figures are of a broken pass.
        int& filesAccepted = result.filesAccepted;
        int& lessonsAccepted = result.fileLessonsAccepted;
        for (const std::string& idCode : idCodes) {
            auto text =
                engine::Files::Read(engine::AppData::Path() + TovraSaveCache::GetUserDataFileName(idCode));
            UserDataContainer c;
            if (!text || !engine::Json::FromJsonOverwrite(*text, c)) continue;
            if (!c.user_json.modified_at.empty()) ++filesAccepted;
            for (auto& l : c.user_json.lessons_played)
                if (!l.processed_at.empty()) ++lessonsAccepted;
        }
        engine::HttpClient::Instance().WaitAll(5);
        engine::Config::ClearOverrides();
        ResetAppSingletons();
    }
    server.Stop();
    std::error_code ec;
    std::filesystem::remove_all(serverDir, ec);
    return result;
}

double HashMs(int iterations) {
    backend::PasswordHasher hasher(iterations);
    std::vector<double> v;
    for (int i = 0; i < 5; ++i) {
        auto t0 = Clock::now();
        auto h = hasher.Hash("clave-000-0");
        v.push_back(Ms(Clock::now() - t0));
        if (h.empty()) std::exit(2);
    }
    return Summarise(v).p50;
}

void PrintRun(const RunResult& r, const Shape& shape) {
    Stats req = Summarise(r.requestMs), upd = Summarise(r.updateMs), les = Summarise(r.lessonMs);
    std::vector<double> frameMs, writeFrames, otherFrames;
    for (auto& f : r.frames) {
        frameMs.push_back(f.ms);
        (f.fileWrites ? writeFrames : otherFrames).push_back(f.ms);
    }
    Stats fr = Summarise(frameMs), wr = Summarise(writeFrames), ot = Summarise(otherFrames);
    std::vector<double> fpr(r.framesPerRequest.begin(), r.framesPerRequest.end());
    Stats fp = Summarise(fpr);
    Stats tail = Summarise(r.userTailMs);

    std::printf("\n== %s (PBKDF2 %d iterations%s) ==\n", r.config.name.c_str(), r.config.hashIterations,
                r.config.paced ? ", frames paced to 1/60 s" : ", frames unpaced");
    std::printf("pass ended: %s; users accepted %d/%d, lessons accepted %d/%d, failure lines %d; the files "
                "say %d/%d users and %d/%d lessons accepted\n",
                r.ended ? "yes" : "NO", r.acceptedUsers, shape.users, r.acceptedLessons,
                shape.users * shape.lessons, r.failedLines, r.filesAccepted, shape.users,
                r.fileLessonsAccepted, shape.users * shape.lessons);
    std::printf("total pass time            %10.1f ms   (SyncUserCache() call itself %.2f ms)\n", r.passMs,
                r.startCallMs);
    std::printf("requests                   %10zu      (%zu /user/update + %zu /lesson/session)\n", req.count,
                upd.count, les.count);
    std::printf("%-26s %10s %10s %10s %10s %10s\n", "", "mean ms", "p50 ms", "p95 ms", "max ms", "sum ms");
    auto row = [](const char* name, const Stats& s) {
        std::printf("%-26s %10.3f %10.3f %10.3f %10.3f %10.1f\n", name, s.mean, s.p50, s.p95, s.max, s.total);
    };
    row("per request (all)", req);
    row("  /user/update", upd);
    row("  /lesson/session", les);
    row("user tail (write+next)", tail);
    row("SaveUserData, before pass", Summarise(r.saveMs));
    row("frame time, all frames", fr);
    row("  frames writing a file", wr);
    row("  other frames", ot);
    std::printf("frame period               %10.3f ms\n", kFramePeriodMs);
    std::printf(
        "frames stepped during pass %10zu      (%.1f frames per request: mean %.2f, p95 %.0f, max %.0f)\n",
        r.frames.size(), req.count ? static_cast<double>(r.frames.size()) / req.count : 0.0, fp.mean, fp.p95,
        fp.max);
    std::size_t over =
        std::count_if(frameMs.begin(), frameMs.end(), [](double ms) { return ms > kFramePeriodMs; });
    std::printf("frames over the period     %10zu\n", over);
    if (r.config.paced) {
        std::vector<double> betweenMs;
        for (auto& f : r.between)
            betweenMs.push_back(f.ms);
        row("work between frames", Summarise(betweenMs));
    }

    std::vector<const Frame*> slow;
    for (auto& f : r.frames)
        slow.push_back(&f);
    std::partial_sort(slow.begin(), slow.begin() + std::min<std::size_t>(5, slow.size()), slow.end(),
                      [](const Frame* a, const Frame* b) { return a->ms > b->ms; });
    std::printf("slowest frames:");
    for (std::size_t i = 0; i < std::min<std::size_t>(5, slow.size()); ++i)
        std::printf(" %.2f ms [%d answer, %d write, %d user opened]%s", slow[i]->ms, slow[i]->answers,
                    slow[i]->fileWrites, slow[i]->usersOpened,
                    i + 1 < std::min<std::size_t>(5, slow.size()) ? ";" : "");
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    AppWiring::Connect();
    Shape shape;
    bool paced = false, pacedOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto number = [&](int& out) {
            if (i + 1 >= argc || (out = std::atoi(argv[++i])) <= 0) {
                std::fprintf(stderr, "%s needs a positive number\n", a.c_str());
                std::exit(2);
            }
        };
        if (a == "--users")
            number(shape.users);
        else if (a == "--lessons")
            number(shape.lessons);
        else if (a == "--topics")
            number(shape.topics);
        else if (a == "--paced")
            paced = true;
        else if (a == "--paced-only")
            paced = pacedOnly = true;
        else {
            std::fprintf(stderr,
                         "usage: %s [--users N] [--lessons N] [--topics N] [--paced | --paced-only]\n",
                         argv[0]);
            return 2;
        }
    }
    engine::Log::SetEcho(false);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const int lowIterations = 1000;
    std::printf(
        "synchronisation pass: %d pending users x %d lessons x %d topics, tovra-backend on loopback\n",
        shape.users, shape.lessons, shape.topics);
    {
        // The pass sends each user's file whole as the "user_json" field.
        std::string file = engine::Json::ToJson(UserDataContainer(PendingUser(0, shape)));
        std::string body = engine::HttpClient::FormEncode({{"user_json", file}});
        std::printf("one user's file %zu bytes; its /user/update form body %zu bytes\n", file.size(),
                    body.size());
    }
    const double hashReal = HashMs(backend::PasswordHasher::DefaultIterations);
    const double hashLow = HashMs(lowIterations);
    std::printf("one PBKDF2 on this machine: %.1f ms at %d iterations, %.3f ms at %d\n", hashReal,
                backend::PasswordHasher::DefaultIterations, hashLow, lowIterations);

    std::vector<RunConfig> configs{
        {"backend's work factor", backend::PasswordHasher::DefaultIterations, false},
        {"low work factor", lowIterations, false}};
    if (pacedOnly) configs.clear();
    if (paced) configs.push_back({"low work factor, paced", lowIterations, true});
    std::vector<RunResult> results;
    bool ok = true;
    for (auto& c : configs) {
        results.push_back(RunPass(c, shape));
        PrintRun(results.back(), shape);
        const RunResult& r = results.back();
        // Figures of a pass that did not end, or left users pending, are of a broken pass.
        ok = ok && r.ended && r.filesAccepted == shape.users &&
             r.fileLessonsAccepted == shape.users * shape.lessons;
    }
    if (results.size() >= 2) {
        double real = Summarise(results[0].updateMs).mean, low = Summarise(results[1].updateMs).mean;
        std::printf(
            "\nhashing: /user/update mean %.1f ms with the backend's work factor against %.1f ms with %d "
            "iterations;\n  the PBKDF2 is %.0f%% of the pass (%.1f of %.1f s)\n",
            real, low, lowIterations, 100.0 * (results[0].passMs - results[1].passMs) / results[0].passMs,
            (results[0].passMs - results[1].passMs) / 1000.0, results[0].passMs / 1000.0);
    }
    return ok ? 0 : 1;
}
