#pragma once

#include "engine/core/Component.h"

#include <string>
#include <vector>

// The financial-health report drawn from a self-check of habits. Each habit's answer is kept as a
// number of points (0 up to `bestPoints`) under its key of the self-check's topic (the named one when
// both ids are set, else the current screen's). The total picks the verdict: the last of `verdicts`
// whose least total (`verdictMinimums`) it reaches. The habit with the fewest points gives the one
// thing to do next (the first in the order of `keys` among equals), so the step is always about a
// habit the report marks as the place to start: `nextSteps` holds one per key, then one for when
// every habit is at its best. The chosen ones are shown and the others hidden whenever the
// report is enabled; each has its voice, said on asking ("SayVerdict", "SayNextStep").
class FinancialHealthReport : public engine::Component {
public:
    int specificLessonId = 0;
    int specificTopicId = 0;
    std::vector<std::string> keys;
    int bestPoints = 2;
    std::vector<engine::Ref<engine::SceneObject>> verdicts;
    std::vector<int> verdictMinimums;
    std::vector<engine::Ref<engine::SceneObject>> verdictVoices;
    std::vector<engine::Ref<engine::SceneObject>> nextSteps;
    std::vector<engine::Ref<engine::SceneObject>> nextStepVoices;

    void UpdateFromUserData();
    void SayVerdict();
    void SayNextStep();

    // The verdict a total reaches, or -1 below the first.
    static int ChooseVerdict(const std::vector<int>& minimums, int total);
    // The first habit with the fewest points, or points.size() when every one is at its best.
    static int ChooseNextStep(const std::vector<int>& points, int best);

    int verdict() const { return verdict_; }
    int nextStep() const { return nextStep_; }

    static void Register(engine::TypeBuilder<FinancialHealthReport>& t);

protected:
    void OnEnable() override;

private:
    int verdict_ = -1;
    int nextStep_ = -1;
};
