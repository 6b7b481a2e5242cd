#pragma once

#include "audio/EnhancedAudioClip.h"
#include "audio/OptimizedGameObject.h"
#include "core/MonoSingleton.h"

#include "engine/core/Math.h"
#include "engine/core/Template.h"
#include "engine/ui/EnumNames.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Sprite;
class CanvasGroup;
class Image;
} // namespace engine

// One step of a guided help, authored per scene inside a Help.
class HelpInstructionBase {
public:
    enum class EInstructionType : std::int32_t { MOVE_TO = 0, FADE = 1, DRAG = 2, RESET = 3 };

    HelpInstructionBase() : HelpInstructionBase(EInstructionType::MOVE_TO) {}
    explicit HelpInstructionBase(EInstructionType type) : instructionType(type) {}
    virtual ~HelpInstructionBase() = default;

    EInstructionType instructionType = EInstructionType::MOVE_TO;
    float delay = 0;
    engine::Ref<engine::SceneObject> moveTargetRef;
    float moveTime = 2;
    int clicks = 0;
    bool fadeIn = true;
    float fadeTime = 1;
    engine::Ref<engine::SceneObject> startTargetRef;
    engine::Ref<engine::SceneObject> endTargetRef;
    float moveToStartTime = 0;
    float delayBetweenMoves = 0;
    float moveToEndTime = 0;
    std::shared_ptr<engine::Sprite> draggedSprite;
    bool useCustomSpriteDimensions = false;
    engine::Vector2 customSpriteDimensions;
    bool useFixedSpritePosition = false;
    engine::Vector2 customRelativePosition;

    // Performs the instruction on the hand object; ends when it is done. Real time throughout.
    virtual engine::Routine ExecuteInstruction(engine::SceneObject* hand) const;

    static void Register(engine::TypeBuilder<HelpInstructionBase>& t);

private:
    // The routine holds its own copy of the instruction, so a list edited meanwhile cannot pull it
    // away; the tween's end reaches the routine through the shared flag.
    static engine::Routine Run(HelpInstructionBase instruction, engine::Ref<engine::SceneObject> hand);
    static engine::Routine MoveTo(HelpInstructionBase i, engine::Ref<engine::SceneObject> hand);
    static engine::Routine Fade(HelpInstructionBase i, engine::Ref<engine::SceneObject> hand);
    static engine::Routine Drag(HelpInstructionBase i, engine::Ref<engine::SceneObject> hand);
    static engine::Routine Reset(HelpInstructionBase i, engine::Ref<engine::SceneObject> hand);
};

namespace engine {
// Scenes may name the instruction ("MOVE_TO") or give its number.
TOVRA_UI_ENUM_NAMES(::HelpInstructionBase::EInstructionType, {"MOVE_TO", 0}, {"FADE", 1}, {"DRAG", 2},
                    {"RESET", 3});
} // namespace engine

// A help overlay: a hand that fades in, moves, taps and drags over the screen in a loop while a
// narration explains, until a tap anywhere closes it. Its object carries a canvas group.
class Help : public OptimizedGameObject {
public:
    EnhancedAudioClip audioClip;
    std::vector<HelpInstructionBase> instructionList;
    engine::TemplateRef handRef;
    HelpInstructionBase fadeIn{HelpInstructionBase::EInstructionType::FADE};
    HelpInstructionBase fadeOut{HelpInstructionBase::EInstructionType::FADE};
    // Called when a tap closes the help; the screen sets it.
    Quarn::Framework::Delegates::SimpleDelegate<> stopDelegate;

    // (Re)starts the loop and the close check.
    void StartHelpSequence();
    // Stops everything and hides the help.
    void StopHelpSequence();
    void PlayAduio();
    void StopAudio();
    engine::SceneObject* GetHand() const { return hand.get(); }
    bool IsRunning() const;

    void Awake() override;
    void Start() override;
    static void Register(engine::TypeBuilder<Help>& t);

private:
    engine::Routine HelpRoutine();
    engine::Routine CloseCheck();
    void MakeHandTransparent();
    engine::CanvasGroup* Group();

    engine::Ref<engine::SceneObject> hand;
    engine::RoutineHandle helpRoutine;
    engine::RoutineHandle closeCheckRoutine;
    engine::RoutineHandle currentInstructionRoutine;
};
