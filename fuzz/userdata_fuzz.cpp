// Arbitrary text as a user's file and as a topic's extra info: nothing may crash, hang or leak.
#include "userdata/DateTimeUtils.h"
#include "userdata/TempUserData.h"
#include "userdata/TovraSaveCache.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using Tovra::Framework::Managers::TovraSaveCache;

namespace {

void Setup() {
    static bool done = false;
    if (done) return;
    done = true;
    static char dir[] = "/tmp/tovra-fuzz-XXXXXX";
    if (!::mkdtemp(dir)) std::abort();
    engine::AppData::SetPath(dir);
    engine::Log::SetEcho(false);
    std::atexit([] { std::filesystem::remove_all(dir); });
}

// The getters face text that may not parse. Only std::invalid_argument is an accepted answer;
// another exception would escape and end the run. A value just set must read back whatever the
// text was before, and abort makes a mismatch count as a crash.
void ExerciseTopic(LessonTopic& t) {
    t.GetStringForkey("help_button", "d");
    t.GetIntForKey("help_button", 5);
    t.ContainsKey("repeat_button");
    try {
        t.GetFloatForKey("help_button", 0);
    } catch (const std::invalid_argument&) {
    }
    t.SetValueForKey("audio_button", "1");
    if (t.GetStringForkey("audio_button", "") != "1") std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Setup();
    std::string text(reinterpret_cast<const char*>(data), size);

    LessonTopic topic(1);
    topic.extra_info = text;
    ExerciseTopic(topic);

    // Written plainly: the atomic writer's flushes would make every run take milliseconds. A new
    // file each time, since ext4 flushes a file cut short and written again when it is closed.
    {
        const std::string path = engine::AppData::Path() + "/userDataCache_f.db";
        std::remove(path.c_str());
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    auto result = TovraSaveCache::LoadUserData("f");
    if (result.s == 100) {
        auto temp = TempUserData::FromUserData(result.user_data);
        for (auto& [id, lesson] : temp.lessonsDict) {
            for (auto& t : lesson.topic_played)
                ExerciseTopic(*t);
            lesson.CompleteData();
        }
        temp.ToUserData();
    }

    DateTimeUtils::PHPStringToDateTime(text);
    DateTimeUtils::PHPDateToFormattedDate(text);
    DateTimeUtils::FormttedDateToPHPDate(text);
    engine::Log::ClearCapture();
    return 0;
}
