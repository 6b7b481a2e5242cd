// The financial-health report drawn from the self-check's answers: the verdict by the total, the
// next step from the weakest habit, and the voices of the ones shown.
#include "CalculatorFixture.h"

#include "exercises/FinancialHealthReport.h"
#include "userdata/LessonTopic.h"

#include "engine/core/SceneObject.h"

namespace {

constexpr int kLesson = 5, kSelfCheck = 2;

// Notes the named messages it receives.
struct VoiceProbe : engine::Component {
    // Kept per object, unlike a shared list, so a test can tell which voice was addressed and in
    // what order.
    std::vector<std::string> heard;
    void Stop() { heard.push_back("Stop"); }
    void CueIn() { heard.push_back("CueIn"); }
    static void Register(engine::TypeBuilder<VoiceProbe>& t) {
        t.Message("Stop", &VoiceProbe::Stop);
        t.Message("CueIn", &VoiceProbe::CueIn);
    }
};
TOVRA_REGISTER_TYPE(VoiceProbe, "Test.VoiceProbe");

struct ReportTest : CalculatorFixture {
    // The objects start out active, so exactly one being active later means the report has hidden
    // the others.
    std::vector<engine::Ref<engine::SceneObject>> Objects(const std::string& prefix, int n) {
        std::vector<engine::Ref<engine::SceneObject>> out;
        for (int i = 0; i < n; ++i) {
            auto* o = h.Create(prefix + std::to_string(i), canvas);
            o->AddComponent<VoiceProbe>();
            out.emplace_back(o);
        }
        return out;
    }
    FinancialHealthReport* Make() {
        // Its settings in place before it is enabled, as a scene gives them.
        auto* o = h.Create("Reporte", canvas);
        o->SetActive(false);
        auto* r = o->AddComponent<FinancialHealthReport>();
        r->specificLessonId = kLesson;
        r->specificTopicId = kSelfCheck;
        // The order matters: the step at an index belongs to the key at that index. The fourth
        // step has no key and stands for every habit being at its best.
        r->keys = {"deudas_puntos", "ahorro_puntos", "emergencias_puntos"};
        r->verdicts = Objects("Veredicto", 3);
        r->verdictMinimums = {0, 3, 5};
        r->verdictVoices = Objects("VozVeredicto", 3);
        r->nextSteps = Objects("Paso", 4);
        r->nextStepVoices = Objects("VozPaso", 4);
        // Activated last, with the lists filled; the tests store their answers before calling Make
        // so that the report finds them.
        o->SetActive(true);
        return r;
    }
    // Gives an index only when exactly one object is active. None or several give -2, so a report
    // that forgets to hide the previous choice fails the comparison.
    static int Shown(const std::vector<engine::Ref<engine::SceneObject>>& objects) {
        int shown = -1, count = 0;
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (objects[i]->activeSelf()) shown = static_cast<int>(i), ++count;
        return count == 1 ? shown : -2;
    }
};

} // namespace

TEST(FinancialHealthReportChoice, TheVerdictIsTheLastReachedAndTheStepTheWeakestHabit) {
    // The minimums ascend and the last one not above the total wins: 6 reaches 4 but not 7, which
    // gives index 1, while 7 itself already gives index 2.
    const std::vector<int> minimums{0, 4, 7};
    struct Case {
        int total, verdict;
    };
    for (Case c : {Case{0, 0}, Case{3, 0}, Case{4, 1}, Case{6, 1}, Case{7, 2}, Case{8, 2}})
        EXPECT_EQ(FinancialHealthReport::ChooseVerdict(minimums, c.total), c.verdict) << c.total;
    EXPECT_EQ(FinancialHealthReport::ChooseVerdict({2, 5}, 1), -1) << "below the first";

    // A habit with no points comes before one half way, whatever their order; among equals, the first.
    EXPECT_EQ(FinancialHealthReport::ChooseNextStep({2, 1, 0}, 2), 2);
    EXPECT_EQ(FinancialHealthReport::ChooseNextStep({0, 2, 2}, 2), 0);
    // Habits 0 and 2 tie at one point, so the earlier is chosen.
    EXPECT_EQ(FinancialHealthReport::ChooseNextStep({1, 2, 1}, 2), 0);
    EXPECT_EQ(FinancialHealthReport::ChooseNextStep({2, 1, 2, 0}, 2), 3);
    // With no habit below the best of 2 the result is 3, the number of habits, which is the index
    // of the extra step after theirs.
    EXPECT_EQ(FinancialHealthReport::ChooseNextStep({2, 2, 2}, 2), 3) << "all at their best";
}

TEST_F(ReportTest, ShowsTheChosenVerdictAndStepFromTheSelfChecksTopicAndSaysThem) {
    auto topic = UserDataManager::GetLessonTopic(kLesson, kSelfCheck);
    topic->SetValueForKey("deudas_puntos", "2");
    topic->SetValueForKey("ahorro_puntos", "1");
    topic->SetValueForKey("emergencias_puntos", "0");
    auto* report = Make();
    h.StepFrames(1);
    // 2 + 1 + 0 is 3, which just reaches the second minimum of 0, 3 and 5.
    EXPECT_EQ(Shown(report->verdicts), 1) << "a total of 3";
    EXPECT_EQ(Shown(report->nextSteps), 2) << "no emergency fund yet: the weakest habit";

    report->SayVerdict();
    report->SayNextStep();
    // The voice is the one at the shown verdict's index, and it gets Stop before CueIn; the voices
    // of other verdicts are left alone.
    EXPECT_EQ(report->verdictVoices[1]->GetComponent<VoiceProbe>()->heard,
              (std::vector<std::string>{"Stop", "CueIn"}));
    EXPECT_EQ(report->nextStepVoices[2]->GetComponent<VoiceProbe>()->heard,
              (std::vector<std::string>{"Stop", "CueIn"}));
    EXPECT_TRUE(report->verdictVoices[0]->GetComponent<VoiceProbe>()->heard.empty());

    // Shown again after better answers, it follows them; a habit never answered counts as none.
    topic->SetValueForKey("ahorro_puntos", "2");
    topic->SetValueForKey("emergencias_puntos", "2");
    // The answers changed after the report was enabled, so it is asked to read them again: 2 + 2 +
    // 2 is 6, past the last minimum of 5.
    report->UpdateFromUserData();
    EXPECT_EQ(Shown(report->verdicts), 2);
    EXPECT_EQ(Shown(report->nextSteps), 3) << "every habit at its best";
    report->keys.push_back("presupuesto_puntos");
    // Inserted before the final step to keep steps and keys aligned, which moves the all-at-best
    // step to index 4. Index 3 below is therefore a different object from the index 3 checked
    // above: the points now read 2, 2, 2 and 0, and the new habit is the weakest.
    report->nextSteps.insert(report->nextSteps.begin() + 3, Objects("PasoPresupuesto", 1)[0]);
    report->UpdateFromUserData();
    EXPECT_EQ(Shown(report->nextSteps), 3) << "the budget, not yet answered";
}
