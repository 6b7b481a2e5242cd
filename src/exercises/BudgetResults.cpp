/*
 * Works out income minus expenses from amounts the learner saved in earlier topics and stores the
 * difference. BudgetAmounts::Read turns each saved text into whole cents, and both components
 * build on it. CueEffectBudgetResult calculates on its cue, writes to the current screen's topic
 * and answers with one of two sounds. UpdateBudgetResult does the sum once, in Awake, writes to a
 * topic chosen by its settings and makes no sound.
 */
#include "exercises/BudgetResults.h"

#include "exercises/CalculatorAmounts.h"
#include "screens/Screen.h"
#include "userdata/LessonTopic.h"
#include "userdata/UserDataManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

TOVRA_REGISTER_TYPE(Tovra::Framework::CueEffectBudgetResult, "Tovra.Framework.CueEffectBudgetResult");
TOVRA_REGISTER_TYPE(UpdateBudgetResult, "UpdateBudgetResult");

// A missing topic or key gives 0 without a warning, since the learner may not have been there yet;
// text that does not parse gives 0 with one. Callers therefore cannot tell "nothing saved" from a
// real zero.
std::int64_t BudgetAmounts::Read(int lessonId, int topicId, const std::string& key) {
    auto topic = UserDataManager::GetLessonTopic(lessonId, topicId);
    if (!topic || !topic->ContainsKey(key)) return 0;
    const std::string text = topic->GetStringForkey(key, "");
    if (auto cents = CalculatorAmounts::ParseCents(text)) return *cents;
    // A damaged value must not stop the screen: it counts as nothing typed.
    engine::Log::Warning("Budget: '" + text + "' under '" + key + "' is not an amount; counted as 0.");
    return 0;
}

namespace Tovra::Framework {

void CueEffectBudgetResult::Register(engine::TypeBuilder<CueEffectBudgetResult>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("incomeLessonId", &CueEffectBudgetResult::incomeLessonId);
    t.Setting("incomeTopicId", &CueEffectBudgetResult::incomeTopicId);
    t.Setting("incomeKey", &CueEffectBudgetResult::incomeKey);
    t.Setting("outcomeLessonId", &CueEffectBudgetResult::outcomeLessonId);
    t.Setting("outcomeTopicId", &CueEffectBudgetResult::outcomeTopicId);
    t.Setting("outcomeKey", &CueEffectBudgetResult::outcomeKey);
    t.Setting("budgetResultKey", &CueEffectBudgetResult::budgetResultKey);
    t.Setting("positiveResultSFX", &CueEffectBudgetResult::positiveResultSFX);
    t.Setting("negativeResultSFX", &CueEffectBudgetResult::negativeResultSFX);
    t.Message("CueIn", &CueEffectBudgetResult::CueIn);
    t.Message("CueOut", &CueEffectBudgetResult::CueOut);
    t.Message("Stop", &CueEffectBudgetResult::Stop);
}

// Only clips marked enabled are reset, and only here, so a repeated cue does not reset them again.
void CueEffectBudgetResult::Start() {
    if (positiveResultSFX.enabled) positiveResultSFX.Reset();
    if (negativeResultSFX.enabled) negativeResultSFX.Reset();
}

// Both amounts are read afresh on each cue, so a value changed since the last one is picked up.
void CueEffectBudgetResult::CueIn() {
    const std::int64_t income = BudgetAmounts::Read(incomeLessonId, incomeTopicId, incomeKey);
    const std::int64_t expenses = BudgetAmounts::Read(outcomeLessonId, outcomeTopicId, outcomeKey);
    // Without a current screen the difference is not kept, but the sound below is still chosen and
    // played.
    if (Screen* screen = Screen::current())
        screen->lessonTopic().SetValueForKey(budgetResultKey, CalculatorAmounts::ToText(income - expenses));
    // Breaking even counts as negative: 120000 cents against 95000 picks the positive sound, 95000
    // against 95000 the other.
    const EnhancedAudioClip& answer = income > expenses ? positiveResultSFX : negativeResultSFX;
    // An inactive object skips only the sound; the result is already stored by then. The routine's
    // name is what lets Stop end it.
    if (gameObject()->activeInHierarchy()) StartRoutine(answer.CueIn(cachedAudio()), "CueIn");
}

// Ends the routine by name, leaving other routines of this component running, and then silences
// the source.
void CueEffectBudgetResult::Stop() {
    StopRoutine("CueIn");
    if (auto* source = cachedAudio()) source->Stop();
}

} // namespace Tovra::Framework

void UpdateBudgetResult::Register(engine::TypeBuilder<UpdateBudgetResult>& t) {
    t.Base<engine::Component>();
    t.Setting("incomeLessonId", &UpdateBudgetResult::incomeLessonId);
    t.Setting("incomeLessonTopicId", &UpdateBudgetResult::incomeLessonTopicId);
    t.Setting("incomeKey", &UpdateBudgetResult::incomeKey);
    t.Setting("outcomeLessonId", &UpdateBudgetResult::outcomeLessonId);
    t.Setting("outcomeLessonTopicId", &UpdateBudgetResult::outcomeLessonTopicId);
    t.Setting("outcomeKey", &UpdateBudgetResult::outcomeKey);
    t.Setting("budgetRseultLessonId", &UpdateBudgetResult::budgetRseultLessonId);
    t.Setting("budgetResultLessonTopicId", &UpdateBudgetResult::budgetResultLessonTopicId);
    t.Setting("budgetResultKey", &UpdateBudgetResult::budgetResultKey);
}

// Runs when the component wakes, so amounts saved later do not change the stored result until
// another instance wakes.
void UpdateBudgetResult::Awake() {
    const std::int64_t income = BudgetAmounts::Read(incomeLessonId, incomeLessonTopicId, incomeKey);
    const std::int64_t expenses = BudgetAmounts::Read(outcomeLessonId, outcomeLessonTopicId, outcomeKey);
    // With no such topic the difference is dropped silently. Otherwise it is written even when
    // both amounts were missing, as a difference of 0.
    if (auto topic = UserDataManager::GetLessonTopic(budgetRseultLessonId, budgetResultLessonTopicId))
        topic->SetValueForKey(budgetResultKey, CalculatorAmounts::ToText(income - expenses));
}
