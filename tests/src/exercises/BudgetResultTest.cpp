/*
 * Checks two components that subtract stored expenses from stored income and write the difference
 * as text. Amounts are put in the user data first. The effect is then cued, writes to the screen's
 * lesson topic and starts one of two clips; the update runs when its object is activated, writes
 * to a topic it names itself and starts no clip. The clip last started is shared static state, so
 * tests that look at it clear it beforehand.
 */
#include "CalculatorFixture.h"

#include "exercises/BudgetResults.h"
#include "exercises/CalculatorAmounts.h"
#include "userdata/LessonTopic.h"
#include "userdata/UserDataManager.h"

#include "engine/core/Log.h"
#include "engine/core/Messages.h"

#include <cstdlib>
#include <optional>

using namespace Tovra::Framework;

namespace {

constexpr int kLesson = 2, kIncomeTopic = 1, kOutcomeTopic = 2;

struct BudgetTest : CalculatorFixture {
    // An empty optional leaves the key unwritten, which a reader sees as an absent amount, not as
    // empty text.
    void Store(int topic, const std::string& key, const std::optional<std::string>& value) {
        auto t = UserDataManager::GetLessonTopic(kLesson, topic);
        if (value) t->SetValueForKey(key, *value);
    }
    // No place for the result is set here, only its key, so the tests look for it in the screen's
    // own topic.
    CueEffectBudgetResult* MakeEffect() {
        auto* effect = h.Create("Resultado", canvas)->AddComponent<CueEffectBudgetResult>();
        effect->incomeLessonId = effect->outcomeLessonId = kLesson;
        effect->incomeTopicId = kIncomeTopic;
        effect->outcomeTopicId = kOutcomeTopic;
        effect->incomeKey = "Ingresos";
        effect->outcomeKey = "Gastos";
        effect->budgetResultKey = "Presupuesto";
        return effect;
    }
};

} // namespace

TEST_F(BudgetTest, StoresIncomeMinusExpensesAndAnswersASurplusOnlyWithTheGoodSound) {
    struct Case {
        std::optional<std::string> income, expenses;
        std::string stored;
        bool positive;
    } cases[] = {
        {"1500", "1500", "0", false}, // a surplus must be strictly positive
        {"2000", "1500", "500", true},
        {std::nullopt, "300", "-300", false},
        {"750", std::nullopt, "750", true},
        {"1234.56", "0.01", "1234.55", true},
        // Beyond what single precision holds, the cents still come out right.
        {"123456.78", "0.01", "123456.77", true},
        {"1000", "1000.5", "-0.5", false},
    };
    // Each case takes the next two numbers: the first uses topics 11 and 12, the third 15 and 16.
    // The result key is shared by all cases, but neighbouring cases expect different text, so a
    // result left over from the case before cannot pass.
    int topic = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Fresh topics per case, so an absent key is really absent.
        auto* effect = MakeEffect();
        effect->incomeTopicId = ++topic;
        effect->outcomeTopicId = ++topic;
        if (c.income)
            UserDataManager::GetLessonTopic(kLesson, effect->incomeTopicId)
                ->SetValueForKey("Ingresos", *c.income);
        if (c.expenses)
            UserDataManager::GetLessonTopic(kLesson, effect->outcomeTopicId)
                ->SetValueForKey("Gastos", *c.expenses);
        // Without this the clip of the previous case would satisfy the check below even if this
        // one started nothing.
        EnhancedAudioClip::current.reset();
        engine::SendMessage(effect->gameObject(), "CueIn", engine::Receiver::Required);
        EXPECT_EQ(screen->lessonTopic().GetStringForkey("Presupuesto", ""), c.stored);
        // Must stop the test when no clip started, as the next line dereferences it.
        ASSERT_TRUE(EnhancedAudioClip::current);
        EXPECT_TRUE(EnhancedAudioClip::current->IsSameClip(c.positive ? effect->positiveResultSFX
                                                                      : effect->negativeResultSFX));
    }
}

TEST_F(BudgetTest, ADamagedAmountCountsAsZeroAndIsReported) {
    Store(kIncomeTopic, "Ingresos", "mucho");
    Store(kOutcomeTopic, "Gastos", "100");
    auto* effect = MakeEffect();
    effect->CueIn();
    // The unreadable income becomes 0, so 0 - 100 is stored and the result is still written.
    EXPECT_EQ(screen->lessonTopic().GetStringForkey("Presupuesto", ""), "-100");
    EXPECT_TRUE(h.LogContains("'mucho' under 'Ingresos' is not an amount", engine::LogLevel::Warning));
}

TEST_F(BudgetTest, TheUpdateStoresTheResultInItsOwnTopicWhenCreatedAndPlaysNothing) {
    Store(kIncomeTopic, "Ingresos", "900");
    Store(kOutcomeTopic, "Gastos", "1250.25");
    EnhancedAudioClip::current.reset();
    auto* obj = h.Create("Actualizar");
    // The update does its work on activation, so the object stays inactive until every field is
    // set; otherwise it would run with unset lessons and keys.
    obj->SetActive(false);
    auto* update = obj->AddComponent<UpdateBudgetResult>();
    update->incomeLessonId = update->outcomeLessonId = kLesson;
    update->incomeLessonTopicId = kIncomeTopic;
    update->outcomeLessonTopicId = kOutcomeTopic;
    update->incomeKey = "Ingresos";
    update->outcomeKey = "Gastos";
    update->budgetRseultLessonId = 5;
    update->budgetResultLessonTopicId = 4;
    update->budgetResultKey = "Resultado";
    obj->SetActive(true);
    // 900 - 1250.25 gives -350.25, kept under lesson 5, topic 4; the screen's topic, lesson 92
    // topic 3, must stay without the key.
    EXPECT_EQ(UserDataManager::GetLessonTopic(5, 4)->GetStringForkey("Resultado", ""), "-350.25");
    EXPECT_FALSE(screen->lessonTopic().ContainsKey("Resultado"));
    EXPECT_FALSE(EnhancedAudioClip::current);
}

TEST_F(BudgetTest, AmountsAreWrittenInTheDevicesCultureSoItReadsThemBackExactly) {
    // A device that writes decimals with a comma would read "1234.5" as 12345.
    const char* before = std::getenv("LC_ALL");
    // Copied because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    const std::string saved = before ? before : "";
    setenv("LC_ALL", "es_ES.UTF-8", 1);
    Store(kIncomeTopic, "Ingresos", "1234,5");
    Store(kOutcomeTopic, "Gastos", "0,25");
    MakeEffect()->CueIn();
    const std::string stored = screen->lessonTopic().GetStringForkey("Presupuesto", "");
    // Parsed while the comma culture is still in force: 1234,5 - 0,25 is 1234,25, or 123425 cents.
    const auto readBack = CalculatorAmounts::ParseCents(stored);
    // The environment belongs to the whole process, so it is put back before the checks; a
    // variable that was unset is removed again, not left empty.
    if (before)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(stored, "1234,25");
    EXPECT_EQ(readBack, 123425);
}

// Another voice of the screen that begins silences the answer: one waiting to start never does.
TEST_F(BudgetTest, StopSilencesTheAnswerBeforeItStarts) {
    Store(kIncomeTopic, "Ingresos", "2000");
    Store(kOutcomeTopic, "Gastos", "1500");
    auto* effect = MakeEffect();
    auto* card = h.Create("Sobran", canvas);
    card->SetActive(false);
    Message shown;
    shown.target = engine::Ref<engine::SceneObject>(card);
    shown.activation = EActivation::Activate;
    // The pause leaves time for Stop to arrive after the cue but before the clip starts. The
    // clip's start message would activate the card, so the card shows whether it ever started.
    effect->positiveResultSFX.startPause = 1;
    effect->positiveResultSFX.playbackStartMessages = {shown};
    engine::SendMessage(effect->gameObject(), "CueIn", engine::Receiver::Required);
    h.StepFrames(2);
    EXPECT_TRUE(engine::SendMessage(effect->gameObject(), "Stop", engine::Receiver::Required));
    // Waits past the one-second pause, so a start that was merely late would be caught too.
    h.StepSeconds(1.5);
    EXPECT_FALSE(card->activeSelf());
}
