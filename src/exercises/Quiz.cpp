/*
 * Judges yes/no answers and keeps the running totals. An evaluator turns each button message into
 * a bool, compares it with the expected answer and calls CountRight or CountWrong on the score it
 * is linked to. Several evaluators can share one score, which owns the counters, the sounds and
 * the labels.
 */
#include "exercises/Quiz.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

TOVRA_REGISTER_TYPE(QuizScore, "QuizScore");
TOVRA_REGISTER_TYPE(QuizEvaluator, "QuizEvaluator");

// ---- QuizScore ----

void QuizScore::Register(engine::TypeBuilder<QuizScore>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("scoreText", &QuizScore::scoreText);
    t.Setting("rightText", &QuizScore::rightText);
    t.Setting("wrongText", &QuizScore::wrongText);
    t.Setting("scoreMultiplier", &QuizScore::scoreMultiplier);
    t.Setting("rightSFX", &QuizScore::rightSFX);
    t.Setting("wrongSFX", &QuizScore::wrongSFX);
    t.Message("CountRight", &QuizScore::CountRight);
    t.Message("CountWrong", &QuizScore::CountWrong);
    t.Message("UpdateLabels", &QuizScore::UpdateLabels);
}

void QuizScore::CountRight() {
    ++right;
    // The sound runs as a routine of its own, so the labels are updated without waiting for it to
    // end.
    StartRoutine(rightSFX.CueIn(cachedAudio()));
    UpdateLabels();
}

void QuizScore::CountWrong() {
    ++wrong;
    StartRoutine(wrongSFX.CueIn(cachedAudio()));
    UpdateLabels();
}

void QuizScore::UpdateLabels() {
    // Widened before multiplying, so a large multiplier cannot overflow int. With 7 right answers
    // and a multiplier of 10 the label shows 70; wrong answers take nothing off.
    if (auto* t = scoreText.get()) t->text = std::to_string(static_cast<long long>(right) * scoreMultiplier);
    if (auto* t = rightText.get()) t->text = std::to_string(right);
    if (auto* t = wrongText.get()) t->text = std::to_string(wrong);
}

// ---- QuizEvaluator ----

void QuizEvaluator::Register(engine::TypeBuilder<QuizEvaluator>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("positiveAnswer", &QuizEvaluator::positiveAnswer);
    t.Setting("score", &QuizEvaluator::score);
    t.Message("Yes", &QuizEvaluator::Yes);
    t.Message("No", &QuizEvaluator::No);
}

void QuizEvaluator::Yes() {
    Answer(true);
}

void QuizEvaluator::No() {
    Answer(false);
}

void QuizEvaluator::Answer(bool yes) {
    QuizScore* s = score.get();
    // Without a score the answer is logged and dropped.
    if (!s) {
        engine::Log::Error("QuizEvaluator \"" + gameObject()->Path() + "\" has no score");
        return;
    }
    // Equality covers both kinds of question: when the expected answer is no, No() passes false,
    // false equals positiveAnswer, and the answer counts as right.
    if (yes == positiveAnswer)
        s->CountRight();
    else
        s->CountWrong();
}
