// The crash-safety driver of scripts/kill_test.sh. "save DIR" saves three learner files, the cache and
// the stored settings over and over through the app's own save paths until it is killed; "check DIR
// JOURNAL" then starts as the app does and checks that every file is whole and holds a version the
// killed run had asked for and not older than the last one it saw saved, and that no temporary copy
// is left.
//
// The journal is what "save" wrote to its standard output, a line per step, written unbuffered so
// that it outlives the kill:
//   base FILE GEN        what the run found at its start
//   requested FILE GEN   a save begins
//   saved FILE GEN       the save is on the disk (for now: the save call returned)
// A save that returns before its file is on the disk must print "saved" only once it is.
#include "AppWiring.h"
#include "userdata/TovraCache.h"
#include "userdata/TovraSaveCache.h"

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/JsonValue.h"
#include "engine/core/Log.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using Tovra::Framework::Managers::TovraCache;
using Tovra::Framework::Managers::TovraSaveCache;

namespace {

const char* const kLearners[] = {"1000000000001", "1000000000002", "1000000000003"};
const std::string kCache = "cache", kSettings = "settings";
const std::string kKey = "KillTest";

std::vector<std::string> AllFiles() {
    std::vector<std::string> out(std::begin(kLearners), std::end(kLearners));
    out.push_back(kCache);
    out.push_back(kSettings);
    return out;
}

// Text that differs with every file and version, 20 to 200 KB long so that writes take a while
// and versions differ in length: a photo's worth of Base64.
std::string Payload(const std::string& file, long gen) {
    std::uint64_t x =
        std::hash<std::string>{}(file) ^ (static_cast<std::uint64_t>(gen) * 0x9E3779B97F4A7C15ull);
    const std::size_t size = 20 * 1024 + static_cast<std::size_t>((gen * 7919) % (180 * 1024));
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s(size, 'A');
    for (auto& c : s) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = alphabet[x & 63];
    }
    return s;
}

UserData Learner(const std::string& code, long gen) {
    UserData u(code);
    u.first_name = "Gen " + std::to_string(gen);
    u.last_name = "Peña";
    u.password = "clave-" + code;
    u.profile_pic = Payload(code, gen);
    Lesson lesson(1, 4);
    auto topic = std::make_shared<LessonTopic>(7);
    topic->SetValueForKey("respuesta", std::to_string(gen));
    lesson.topic_played = {topic};
    u.lessons_played = {lesson};
    return u;
}

std::string Tagged(const std::string& file, long gen) {
    return std::to_string(gen) + ":" + Payload(file, gen);
}

long GenOfTag(const std::string& value) {
    auto colon = value.find(':');
    if (colon == std::string::npos || colon == 0) return -1;
    try {
        return std::stol(value.substr(0, colon));
    } catch (const std::exception&) {
        return -1;
    }
}

std::string PathOf(const std::string& dir, const std::string& file) {
    if (file == kCache) return dir + "/cache.txt";
    if (file == kSettings) return dir + "/storedsettings.json";
    return dir + TovraSaveCache::GetUserDataFileName(file);
}

void Journal(const char* what, const std::string& file, long gen) {
    std::string line = std::string(what) + " " + file + " " + std::to_string(gen) + "\n";
    (void)!::write(1, line.data(), line.size());
}

// The version a file holds, 0 when it does not exist, -1 when it is not whole or not one the
// driver writes.
long GenOfText(const std::string& file, const std::string* text, std::string* why) {
    if (file == kCache || file == kSettings) {
        auto doc = engine::JsonValue::Parse(*text);
        const engine::JsonValue* v = doc ? doc->Find(kKey) : nullptr;
        long gen = v ? GenOfTag(v->AsString()) : -1;
        if (gen < 1 || v->AsString() != Tagged(file, gen)) {
            *why = doc ? "holds no version of the driver" : "is not whole";
            return -1;
        }
        return gen;
    }
    auto user = TovraSaveCache::ParseUserFile(*text, why);
    if (!user) return -1;
    long gen = -1;
    if (user->first_name.starts_with("Gen ")) gen = std::atol(user->first_name.c_str() + 4);
    if (gen < 1 || *text != engine::Json::ToJson(UserDataContainer(Learner(file, gen)))) {
        *why = "is not the text of any version";
        return -1;
    }
    return gen;
}

long GenOnDisk(const std::string& dir, const std::string& file, std::string* why) {
    const std::string path = PathOf(dir, file);
    if (!engine::Files::Exists(path)) return 0;
    auto text = engine::Files::Read(path);
    if (!text) {
        *why = "cannot be read";
        return -1;
    }
    return GenOfText(file, &*text, why);
}

int Save(const std::string& dir) {
    engine::Log::SetEcho(false);
    engine::AppData::SetPath(dir);
    engine::World world;
    std::map<std::string, long> gen;
    for (const auto& file : AllFiles()) {
        std::string why;
        gen[file] = GenOnDisk(dir, file, &why);
        if (gen[file] < 0) {
            std::fprintf(stderr, "save: %s %s\n", PathOf(dir, file).c_str(), why.c_str());
            return 1;
        }
        Journal("base", file, gen[file]);
    }
    // A save is on the disk once the file writer has written it, not when the call returns.
    engine::Files::SetWrittenListener([dir](const std::string& path, std::string_view bytes, bool ok) {
        if (!ok) return;
        for (const auto& file : AllFiles())
            if (path == std::filesystem::path(PathOf(dir, file)).lexically_normal().string()) {
                std::string text(bytes), why;
                Journal("saved", file, GenOfText(file, &text, &why));
            }
    });
    for (;;) {
        for (const auto& file : AllFiles()) {
            const long next = ++gen[file];
            Journal("requested", file, next);
            if (file == kCache)
                TovraCache::SetString(kKey, Tagged(file, next));
            else if (file == kSettings)
                engine::StoredSettings::SetString(kKey, Tagged(file, next));
            else if (!TovraSaveCache::SaveUserData(Learner(file, next)))
                return 1;
            world.Step(1.0 / 60.0);
        }
    }
}

std::size_t TemporaryCopies(const std::string& dir) {
    std::size_t n = 0;
    for (const auto& name : engine::Files::List(dir, "*.tmp*"))
        n += name.find(".tmp") != std::string::npos;
    return n;
}

int Check(const std::string& dir, const std::string& journalPath) {
    engine::Log::SetEcho(false);
    std::map<std::string, long> requested, saved;
    bool midSave = false;
    std::ifstream journal(journalPath);
    std::string line;
    while (std::getline(journal, line)) {
        std::istringstream in(line);
        std::string what, file;
        long gen = 0;
        if (!(in >> what >> file >> gen)) continue; // the kill can cut the last line short
        if (what == "base") saved[file] = requested[file] = gen;
        if (what == "requested") requested[file] = gen;
        // Written on the writer's thread, a save may land after the next one was asked for.
        if (what == "saved") {
            saved[file] = gen;
            requested[file] = std::max(requested[file], gen);
        }
        midSave = what == "requested";
    }
    const std::size_t found = TemporaryCopies(dir);
    engine::AppData::SetPath(dir); // the next start
    const std::size_t left = TemporaryCopies(dir);

    std::size_t checked = 0, bad = 0;
    for (const auto& file : AllFiles()) {
        if (!requested.count(file)) continue; // killed before it looked
        ++checked;
        std::string why;
        const long gen = GenOnDisk(dir, file, &why);
        if (gen >= 0 && (gen < saved[file] || gen > requested[file]))
            why = "holds version " + std::to_string(gen) + ", not one from " + std::to_string(saved[file]) +
                  " to " + std::to_string(requested[file]);
        if (!why.empty()) {
            ++bad;
            std::fprintf(stderr, "check: %s %s\n", PathOf(dir, file).c_str(), why.c_str());
        }
    }
    std::printf("checked %zu bad %zu midsave %d found %zu left %zu\n", checked, bad, midSave ? 1 : 0, found,
                left);
    return bad == 0 && left == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    AppWiring::Connect();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "save" && argc == 3) return Save(argv[2]);
    if (mode == "check" && argc == 4) return Check(argv[2], argv[3]);
    std::fprintf(stderr, "usage: %s save DIR | check DIR JOURNAL\n", argv[0]);
    return 2;
}
