#pragma once

#include "audio/EnhancedAudioClip.h"
#include "audio/OptimizedGameObject.h"

namespace engine {
class Text;
}

// The score of a yes/no quiz: right and wrong answers counted, sounded and shown.
class QuizScore : public OptimizedGameObject {
public:
    engine::Ref<engine::Text> scoreText;
    engine::Ref<engine::Text> rightText;
    engine::Ref<engine::Text> wrongText;
    // Points per right answer.
    int scoreMultiplier = 1;
    EnhancedAudioClip rightSFX;
    EnhancedAudioClip wrongSFX;
    int right = 0;
    int wrong = 0;

    void CountRight();
    void CountWrong();
    void UpdateLabels();

    static void Register(engine::TypeBuilder<QuizScore>& t);
};

// One yes/no question, bound to its two answer buttons.
class QuizEvaluator : public OptimizedGameObject {
public:
    // The right answer is yes.
    bool positiveAnswer = true;
    engine::Ref<QuizScore> score;

    void Yes();
    void No();

    static void Register(engine::TypeBuilder<QuizEvaluator>& t);

private:
    void Answer(bool yes);
};
