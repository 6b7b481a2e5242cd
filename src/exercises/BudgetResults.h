#pragma once

#include "audio/OptimizedGameObject.h"
#include "messages/Message.h"

#include <cstdint>
#include <string>

// The family budget's result, income minus expenses, read from the topics that hold the two
// amounts. The amounts are worked in whole cents so the stored result is exact.
struct BudgetAmounts {
    // The amount under the key of that topic; 0 when the key is absent or holds no number.
    static std::int64_t Read(int lessonId, int topicId, const std::string& key);
};

namespace Tovra::Framework {

// On its entrance, stores the budget result in the current screen's topic and answers with the
// good sound for a surplus, the other one for anything else. "Stop" silences the answer, so that
// another voice of the screen can speak.
class CueEffectBudgetResult : public OptimizedGameObject, public ICueEffect {
public:
    int incomeLessonId = 0;
    int incomeTopicId = 0;
    std::string incomeKey;
    int outcomeLessonId = 0;
    int outcomeTopicId = 0;
    std::string outcomeKey;
    std::string budgetResultKey;
    EnhancedAudioClip positiveResultSFX;
    EnhancedAudioClip negativeResultSFX;

    void CueIn() override;
    void CueOut() override {}
    void Stop();

    void Start() override;
    static void Register(engine::TypeBuilder<CueEffectBudgetResult>& t);
};

} // namespace Tovra::Framework

// Stores the budget result in a given topic as soon as it is created, without a sound.
class UpdateBudgetResult : public engine::Component {
public:
    int incomeLessonId = 0;
    int incomeLessonTopicId = 0;
    std::string incomeKey;
    int outcomeLessonId = 0;
    int outcomeLessonTopicId = 0;
    std::string outcomeKey;
    int budgetRseultLessonId = 0;
    int budgetResultLessonTopicId = 0;
    std::string budgetResultKey;

    void Awake() override;
    static void Register(engine::TypeBuilder<UpdateBudgetResult>& t);
};
