/*
 * Turns the points stored for a list of habits into one verdict and one next step. Enabling the
 * component, or the "UpdateFromUserData" message, reads the points key by key, picks both indices
 * and shows the object at each index while hiding its siblings. The two "Say" messages reuse the
 * indices kept from that last update, so they voice what is on display without reading the data
 * again.
 */
#include "exercises/FinancialHealthReport.h"

#include "bindings/UserDataSource.h"
#include "messages/Message.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <stdexcept>

TOVRA_REGISTER_TYPE(FinancialHealthReport, "FinancialHealthReport");

void FinancialHealthReport::Register(engine::TypeBuilder<FinancialHealthReport>& t) {
    t.Setting("specificLessonId", &FinancialHealthReport::specificLessonId);
    t.Setting("specificTopicId", &FinancialHealthReport::specificTopicId);
    t.Setting("keys", &FinancialHealthReport::keys);
    t.Setting("bestPoints", &FinancialHealthReport::bestPoints);
    t.Setting("verdicts", &FinancialHealthReport::verdicts);
    t.Setting("verdictMinimums", &FinancialHealthReport::verdictMinimums);
    t.Setting("verdictVoices", &FinancialHealthReport::verdictVoices);
    t.Setting("nextSteps", &FinancialHealthReport::nextSteps);
    t.Setting("nextStepVoices", &FinancialHealthReport::nextStepVoices);
    t.Message("UpdateFromUserData", &FinancialHealthReport::UpdateFromUserData);
    t.Message("SayVerdict", &FinancialHealthReport::SayVerdict);
    t.Message("SayNextStep", &FinancialHealthReport::SayNextStep);
}

// The scan does not stop at the first miss, so the minimums must ascend: with 0, 5, 9 a total of 6
// gives 1.
int FinancialHealthReport::ChooseVerdict(const std::vector<int>& minimums, int total) {
    int chosen = -1;
    for (std::size_t i = 0; i < minimums.size(); ++i)
        if (total >= minimums[i]) chosen = static_cast<int>(i);
    return chosen;
}

// Starting from `best` with a strict comparison skips habits at their best and keeps the earliest
// of equals: 2, 1, 1 with best 2 gives 1, while 2, 2, 2 gives 3, the entry after the last habit.
int FinancialHealthReport::ChooseNextStep(const std::vector<int>& points, int best) {
    int chosen = static_cast<int>(points.size());
    int fewest = best;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i] < fewest) {
            fewest = points[i];
            chosen = static_cast<int>(i);
        }
    return chosen;
}

void FinancialHealthReport::OnEnable() {
    UpdateFromUserData();
}

namespace {

// An index of -1 or past the end hides them all.
void ShowOnly(const std::vector<engine::Ref<engine::SceneObject>>& objects, int shown) {
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i]) objects[i]->SetActive(static_cast<int>(i) == shown);
}

// An index without a voice, such as -1 when no verdict was reached, stays silent.
void Say(const std::vector<engine::Ref<engine::SceneObject>>& voices, int index) {
    if (index < 0 || index >= static_cast<int>(voices.size()) || !voices[index]) return;
    // Said again from its start, whatever else was speaking.
    Message::Send(voices[index].get(), "Stop", false);
    Message::Send(voices[index].get(), "CueIn", false);
}

} // namespace

void FinancialHealthReport::UpdateFromUserData() {
    UserDataSource source{specificLessonId, specificTopicId, false};
    std::vector<int> points;
    int total = 0;
    for (const std::string& key : keys) {
        int p = 0;
        try {
            p = source.GetInt(key);
        } catch (const std::invalid_argument&) {
            // Read as no answer: the habit is one to work on.
            engine::Log::Warning("FinancialHealthReport: the value of '" + key + "' is not a whole number.");
        }
        // Added even after a failed read, as 0, so that positions in `points` keep matching `keys`
        // and `nextSteps`.
        points.push_back(p);
        total += p;
    }
    verdict_ = ChooseVerdict(verdictMinimums, total);
    nextStep_ = ChooseNextStep(points, bestPoints);
    ShowOnly(verdicts, verdict_);
    ShowOnly(nextSteps, nextStep_);
}

void FinancialHealthReport::SayVerdict() {
    Say(verdictVoices, verdict_);
}

void FinancialHealthReport::SayNextStep() {
    Say(nextStepVoices, nextStep_);
}
