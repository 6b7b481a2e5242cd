#include "ExercisesFixture.h"

#include "exercises/Quiz.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

using namespace Test::Exercises;

namespace {

class Quiz : public ExercisesTest {
protected:
    // A score with its three labels and two questions (the first right with yes, the second with no).
    void LoadQuiz() {
        Load(Element("Probe", 1200, 50, 10, 10, R"({"type": "Test.Exercises.Probe"})", "", "probe") + "," +
             Label("Score", 100, 100) + "," + Label("Right", 100, 150) + "," + Label("Wrong", 100, 200) +
             "," +
             Element("Score Keeper", 400, 100, 10, 10,
                     R"({"type": "QuizScore", "settings": {"scoreMultiplier": 10}})") +
             "," +
             Element("Q1", 400, 300, 10, 10,
                     R"({"type": "QuizEvaluator", "settings": {"positiveAnswer": true}})") +
             "," +
             Element("Q2", 400, 400, 10, 10,
                     R"({"type": "QuizEvaluator", "settings": {"positiveAnswer": false}})"));
        auto* s = score();
        s->scoreText = engine::Ref<engine::Text>(Get<engine::Text>("Score"));
        s->rightText = engine::Ref<engine::Text>(Get<engine::Text>("Right"));
        s->wrongText = engine::Ref<engine::Text>(Get<engine::Text>("Wrong"));
        s->rightSFX = Cue("Probe", "A");
        s->wrongSFX = Cue("Probe", "B");
        for (auto* q : {"Q1", "Q2"})
            Get<QuizEvaluator>(q)->score = engine::Ref<QuizScore>(s);
    }
    QuizScore* score() const { return Get<QuizScore>("Score Keeper"); }
    // An answer button whose click action calls the question's Yes or No.
    void Answer(const char* question, const char* answer) {
        auto* o = h.Create(std::string(question) + answer, h.Find("Canvas"));
        auto* b = o->AddComponent<engine::Button>();
        b->onClick.persistentCalls = {{engine::Ref<engine::SceneObject>(Find(question)), answer, ""}};
        b->Press();
        h.StepFrames(8);
    }
    std::string Shown(const char* label) const { return Get<engine::Text>(label)->text; }
};

} // namespace

// Yes is right for a question whose answer is yes and wrong for one whose answer is no, and No the
// reverse; each answer sounds, and the score shows the right answers times the multiplier.
TEST_F(Quiz, AnswersAreScoredAgainstTheRightAnswerAndShown) {
    LoadQuiz();
    Answer("Q1", "Yes");
    EXPECT_EQ(Count("Probe:A"), 1);
    Answer("Q2", "No");
    Answer("Q2", "Yes");
    EXPECT_EQ(Count("Probe:B"), 1);
    Answer("Q1", "Yes");
    Answer("Q1", "No");
    EXPECT_EQ(score()->right, 3);
    EXPECT_EQ(score()->wrong, 2);
    EXPECT_EQ(Shown("Score"), "30");
    EXPECT_EQ(Shown("Right"), "3");
    EXPECT_EQ(Shown("Wrong"), "2");
    EXPECT_EQ(Count("Probe:A"), 3);
    EXPECT_EQ(Count("Probe:B"), 2);
}
