// The lessons of the build list as a learner meets them: each screen records a topic of its own,
// speaks when it begins with a clip that is there, and every clip a screen names exists.
#include "exercises/HondurasBonusCalculator.h"

#include "engine/core/Files.h"
#include "engine/core/JsonValue.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/testing/Harness.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace {

std::optional<engine::JsonValue> Read(const std::string& rel) {
    auto text = engine::Files::Read(engine::Content::PathOf(rel));
    if (!text) return std::nullopt;
    return engine::JsonValue::Parse(*text, nullptr, true);
}

// The component of that type among an object's components, or null.
const engine::JsonValue* ComponentOf(const engine::JsonValue& object, const std::string& type) {
    for (const auto& c : object["components"].AsArray())
        if (c["type"].AsString() == type) return &c["settings"];
    return nullptr;
}

// Every clip source an object tree names ("audioClipSource" assets), wherever it sits.
void ClipSources(const engine::JsonValue& v, std::vector<std::string>& out) {
    if (v.IsObject()) {
        for (const auto& [key, value] : v.AsObject()) {
            if (key == "audioClipSource" && value.Has("asset")) out.push_back(value["asset"].AsString());
            ClipSources(value, out);
        }
    } else if (v.IsArray()) {
        for (const auto& e : v.AsArray())
            ClipSources(e, out);
    }
}

// The clip files of a clip source that are missing, and whether it has any clip at all.
bool ClipSourceHasItsClips(const std::string& source, std::string& problem) {
    auto doc = Read(source);
    if (!doc) {
        problem = source + " cannot be read";
        return false;
    }
    const auto& clips = (*doc)["settings"]["audioClips"].AsArray();
    if (clips.empty()) problem = source + " has no clip";
    for (const auto& c : clips)
        if (!std::filesystem::exists(engine::Content::PathOf(c["asset"].AsString())))
            problem = source + ": no " + c["asset"].AsString();
    return problem.empty();
}

// Every component of that type in an object tree.
void ComponentsOf(const engine::JsonValue& object, const std::string& type,
                  std::vector<const engine::JsonValue*>& out) {
    if (const auto* c = ComponentOf(object, type)) out.push_back(c);
    for (const auto& child : object["children"].AsArray())
        ComponentsOf(child, type, out);
}

} // namespace

TEST(LessonContent, EveryScreenSpeaksOnEntryRecordsItsOwnTopicAndHasEveryClip) {
    engine::testing::Harness h;
    int lessons = 0;
    for (const auto& name : engine::SceneManager::BuildList()) {
        auto scene = Read(engine::SceneManager::PathOf(name));
        ASSERT_TRUE(scene) << name;
        std::string first;
        for (const auto& o : (*scene)["objects"].AsArray())
            if (const auto* m = ComponentOf(o, "Tovra.Framework.ModuleManager"))
                first = (*m)["fisrtScreen"]["template"].AsString();
        if (first.empty()) continue;
        std::set<std::int64_t> topics;
        std::set<std::string> seen;
        int lessonId = -1;
        for (std::string path = first; !path.empty() && seen.insert(path).second;) {
            SCOPED_TRACE(name + ": " + path);
            auto screen = Read(path);
            ASSERT_TRUE(screen);
            const auto* s = ComponentOf(*screen, "Tovra.Framework.Screen");
            ASSERT_TRUE(s);
            const std::int64_t lesson = (*s)["lessonId"].AsInt(), topic = (*s)["lessonTopicId"].AsInt();
            // Demo lessons and the registration steps record nothing and may share a screen's look.
            if (lesson > 0 && topic > 0) {
                EXPECT_TRUE(topics.insert(topic).second) << "topic " << topic << " twice";
                if (lessonId < 0) lessonId = static_cast<int>(lesson);
                EXPECT_EQ(lesson, lessonId) << "a screen of another lesson";
            }
            const auto* narration = ComponentOf(*screen, "AudioCueSequence");
            ASSERT_TRUE(narration) << "the screen says nothing when it begins";
            bool speaks = false;
            for (const auto& clip : (*narration)["audioClips"].AsArray())
                speaks = speaks || (clip["audioClipSource"].Has("asset") && clip["enabled"].AsBool(true));
            EXPECT_TRUE(speaks) << "the screen's narration has no clip";
            std::vector<std::string> sources;
            ClipSources(*screen, sources);
            for (const auto& source : sources) {
                std::string problem;
                EXPECT_TRUE(ClipSourceHasItsClips(source, problem)) << problem;
            }
            path = (*s)["next"]["template"].AsString();
        }
        if (lessonId > 0) ++lessons;
    }
    EXPECT_GE(lessons, 1) << "the build list ships no recorded lesson";
}

// The bonus screens say each amount with a clip made for it: every bonus their number buttons (0 to
// 3 children a group, either zone) can reach must have one, or the learner hears nothing.
TEST(LessonContent, EveryBonusTheButtonsReachHasItsClip) {
    engine::testing::Harness h;
    HondurasBonusCalculator calc;
    int screens = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(engine::Content::PathOf("templates/lessons"))) {
        if (entry.path().extension() != ".json") continue;
        auto screen = Read(std::filesystem::relative(entry.path(), engine::Content::PathOf("")).string());
        ASSERT_TRUE(screen) << entry.path();
        std::vector<const engine::JsonValue*> voices;
        ComponentsOf(*screen, "SpokenBonus", voices);
        for (const auto* voice : voices) {
            SCOPED_TRACE(entry.path().string());
            ++screens;
            std::set<std::int64_t> amounts;
            for (const auto& a : (*voice)["amounts"].AsArray())
                amounts.insert(a.AsInt());
            EXPECT_EQ((*voice)["clips"].AsArray().size(), amounts.size());
            for (bool rural : {true, false})
                for (int salud = 0; salud <= 3; ++salud)
                    for (int school = 0; school <= 3; ++school)
                        for (int high = 0; high <= 3; ++high) {
                            calc.ruralZone = rural;
                            calc.saludKidCount = salud;
                            calc.firstAndSecondGradeKidCount = school;
                            calc.thirdGradeKidCount = high;
                            const int bonus = calc.Bonus();
                            EXPECT_TRUE(bonus == 0 || amounts.count(bonus))
                                << "no clip for " << bonus << " (" << rural << " " << salud << " " << school
                                << " " << high << ")";
                        }
        }
    }
    EXPECT_GE(screens, 1) << "no lesson has a bonus screen";
}
