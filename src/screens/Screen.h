#pragma once

#include "userdata/DateTimeUtils.h"

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Template.h"

#include <memory>
#include <string>
#include <vector>

class Help;
class LessonTopic;

namespace engine {
class SceneObject;
}

namespace Tovra::Framework {

// One page of a lesson, made from its template. It fills the HUD with its own actions, keeps
// continue locked until its content says "Done", counts the help, repeat and audio presses, and
// reports them with its times into the learner's topic when it is left.
class Screen : public engine::Component {
public:
    int lessonId = 0;
    int lessonTopicId = 0;
    bool HUDActive = true;
    engine::Color titleBarColor{1, 1, 1, 1};
    std::string screenTitleKey;
    std::string screenTitleSheet;
    engine::TemplateRef next;
    engine::TemplateRef prev;
    std::vector<engine::Ref<Help>> helps;
    std::string runOnKeyPresence;
    engine::TemplateRef keyPresentFallback;
    bool allowExit = true;
    bool exitInPlace = false;
    engine::TemplateRef exitTo;

    int currentHelpIndex = -1;
    int helpButtonTimesPressed = 0;
    int repeatButtonTimesPressed = 0;
    int audioButtonTimesPressed = 0;
    DateTime beginDate;
    DateTime endDate;

    // The template the current screen was made from.
    static inline engine::TemplateRef lastInstantiated;
    // The lesson screen of the loaded scenes, or null.
    static Screen* current();

    // Fetched (created when missing) on first use; that first use marks the topic and its lesson
    // as not yet sent, so both go to the backend again.
    LessonTopic& lessonTopic();

    void Done();
    void EnableHUD();
    void ShowNextScreenSet();
    void ShowNextScreen(engine::TemplateRef n);
    void ShowPrevScreenSet();
    void ShowPrevScreen(engine::TemplateRef n);
    void ShowNextScreenWithOutDestroy();
    void ShowSpecificScreenWithOutDestroy(engine::TemplateRef n);
    void RemoveScreen();
    void Repeat();
    void EnableHelp();
    void DisableHelp();
    void ShowHelp();
    void EnableKeyboardEnter();
    void DisableKeyboardEnter();
    void PopulateHUD();
    void LoadMainMenu();

    // The canvas screens are made under: the first root canvas of the loaded scenes.
    static engine::SceneObject* SceneCanvas();
    // The name of the object a template makes.
    static std::string TemplateName(const engine::TemplateRef& t);
    // A copy of the template named exactly like it, under the scene's canvas as its first child.
    static engine::SceneObject* MakeScreenObject(const engine::TemplateRef& t);

    static void Register(engine::TypeBuilder<Screen>& t);

protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Exit();
    void ShowExitPanel();
    void HideExitPanel();
    void IncrementHelpButtonTimesPressed() { ++helpButtonTimesPressed; }
    void IncrementRepeatButtonTimesPressed() { ++repeatButtonTimesPressed; }
    void IncrementAudioButtonTimesPressed() { ++audioButtonTimesPressed; }
    void OnHelpStopped();

    void ReportAnalyticsAndProgress();
    void InstantiateScreen(engine::TemplateRef t);
    static void DestroyScreen(Screen* s);
    engine::Routine ChangeScreen(engine::TemplateRef n);
    engine::Routine ShowWithOutDestroy(engine::TemplateRef n);
    bool IsHelpIndex(int index) const;

    std::shared_ptr<LessonTopic> topic_;
    // The app's real clock when the screen began, so the play time follows the app's own time.
    double beginRealTime_ = 0;
    // A change of screen is under way (between a press and the new screen).
    bool changing_ = false;
};

} // namespace Tovra::Framework
