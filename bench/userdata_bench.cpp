// Reading and writing a realistic user file (a 256-pixel-wide JPEG photo in Base64, 20 lessons of 10
// topics each), beside a bare parse of the same text by nlohmann's JSON and by simdjson, the fastest
// parser we know of, so the cost of the record layer over the parser stays in view.
#include "userdata/TovraSaveCache.h"
#include "userdata/UserData.h"

#include "engine/core/Base64.h"
#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/render/ImageCodec.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <unistd.h>

#ifdef TOVRA_HAVE_SIMDJSON
#include <simdjson.h>
#endif

using Tovra::Framework::Managers::TovraSaveCache;

namespace {

// Draws a synthetic picture, compresses it as JPEG and returns it as Base64 text. The pixels
// depend only on x and y, so the text is the same on each call.
std::string PhotoBase64() {
    engine::Texture t(256, 320);
    auto px = t.EditPixels();
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 256; ++x) {
            // Two slopes plus a small ripple, cut to a byte: x = 10, y = 20 gives 70 + 260 + 200 %
            // 31 = 344, stored as 88. The green channel wraps too, as y runs past 255: row 300 is
            // stored as 44.
            std::uint8_t n = static_cast<std::uint8_t>((x * 7 + y * 13 + (x * y) % 31) & 0xff);
            px[static_cast<std::size_t>(y * 256 + x)] = {static_cast<std::uint8_t>(x),
                                                         static_cast<std::uint8_t>(y), n, 255};
        }
    return engine::Base64::Encode(engine::ImageCodec::EncodeJPG(t, 75));
}

UserData RealisticUser() {
    UserData u("0801-1990-12345");
    u.user_id = "4711";
    u.first_name = "María José";
    u.last_name = "Núñez Peña";
    u.gender = "f";
    u.privacy = "1";
    u.birthdate = "1990-3-5 00:00:00";
    u.phone_number = "99887766";
    u.password = "clave-de-prueba";
    u.email = "maria.nunez@example.org";
    u.town_id = "17";
    u.town = "San Pedro Sula";
    u.profile_pic = PhotoBase64();
    u.campaign_id = "3";
    u.device_name = "owner@example.org";
    // This field holds JSON text inside a string, as extra_info does below, so its quotes have to
    // be escaped when the whole record is written as JSON.
    u.avatar_info = engine::Json::ToJson(AvatarInfo("f", "1", "2", "3", "4", "0", "2"));
    u.register_at = "2019-03-01 08:00:00";
    for (int l = 1; l <= 20; ++l) {
        Lesson lesson(4711, l);
        for (int t = 1; t <= 10; ++t) {
            // Topic ids are unique across lessons because ten topics fit within a step of 100:
            // lesson 3, topic 7 gets 307, and 3007 as its played id.
            auto topic = std::make_shared<LessonTopic>(l * 100 + t);
            topic->begin_date = "2019-03-05 10:00:00";
            topic->end_date = "2019-03-05 10:05:00";
            topic->play_time = 300;
            topic->lesson_topic_played_id = l * 1000 + t;
            topic->processed_at = "2019-03-05 10:06:00";
            topic->extra_info = R"({"keys":["help_button","repeat_button","audio_button","respuesta"],)"
                                R"("values":["2","0","5","Ahorrar para la escuela"]})";
            lesson.topic_played.push_back(topic);
        }
        lesson.version = "1.0";
        lesson.game_data = "{avance:1}";
        lesson.begin_date = "2019-03-05 10:00:00";
        lesson.end_date = "2019-03-05 10:50:00";
        lesson.play_time = 3000;
        u.lessons_played.push_back(lesson);
    }
    return u;
}

// Builds the text on the first call and returns the same string afterwards, so all the parsers are
// measured on identical input.
const std::string& FileText() {
    static const std::string text = engine::Json::ToJson(UserDataContainer(RealisticUser()));
    return text;
}

void BM_WriteUserText(benchmark::State& state) {
    // The container is built once outside the loop; only its conversion to text is timed.
    UserDataContainer c(RealisticUser());
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::Json::ToJson(c));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileText().size()));
}
BENCHMARK(BM_WriteUserText);

void BM_ReadUserText(benchmark::State& state) {
    const std::string& text = FileText();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::Json::FromJson<UserDataContainer>(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadUserText);

// ordered_json keeps object keys in the order of the text, while the plain json type below sorts
// them in a map; running both shows what keeping the order costs.
void BM_NlohmannOrderedParse(benchmark::State& state) {
    const std::string& text = FileText();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannOrderedParse);

void BM_NlohmannParse(benchmark::State& state) {
    const std::string& text = FileText();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannParse);

#ifdef TOVRA_HAVE_SIMDJSON
void BM_SimdjsonParse(benchmark::State& state) {
    // simdjson may read a little past the end of its input, so the text is copied into a padded
    // buffer first. The parser lives outside the loop and reuses its memory between passes.
    simdjson::padded_string padded(FileText());
    simdjson::dom::parser parser;
    for (auto _ : state) {
        auto doc = parser.parse(padded);
        benchmark::DoNotOptimize(doc.error());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileText().size()));
}
BENCHMARK(BM_SimdjsonParse);
#endif

// The whole save and load of the user's file, with the flushes of the atomic write.
void BM_SaveAndLoadUserFile(benchmark::State& state) {
    // mkdtemp writes the generated name over the X characters, so this must be a writable array
    // and not a pointer to a literal.
    char dir[] = "/tmp/tovra-bench-XXXXXX";
    if (!::mkdtemp(dir)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    // The data path must point to the temporary folder before the first save, or the benchmark
    // would write to the folder set before.
    engine::AppData::SetPath(dir);
    engine::Log::SetEcho(false);
    UserData u = RealisticUser();
    for (auto _ : state) {
        TovraSaveCache::SaveUserData(u);
        benchmark::DoNotOptimize(TovraSaveCache::LoadUserData(u.id_code));
        engine::Log::ClearCapture();
    }
    // Each pass writes the file once and reads it once, hence twice its size.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * FileText().size()));
    // rmdir removes only an empty folder, so the saved file goes first. The name is spelled out
    // here and must match the one TovraSaveCache writes.
    engine::Files::Delete(std::string(dir) + "/userDataCache_" + u.id_code + ".db");
    ::rmdir(dir);
}
BENCHMARK(BM_SaveAndLoadUserFile);

} // namespace

// Written out in place of BENCHMARK_MAIN so the file size can be printed. It goes to stderr, apart
// from the report on stdout, and the call also builds the shared text before any benchmark runs.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::fprintf(stderr, "user file: %zu bytes\n", FileText().size());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
