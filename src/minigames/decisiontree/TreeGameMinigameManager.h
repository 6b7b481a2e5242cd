#pragma once

#include "minigames/decisiontree/TreeNode.h"

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "engine/tween/TweenHandle.h"

#include <memory>
#include <string>
#include <vector>

class AudioCueSequence;
namespace engine {
class Camera;
class Canvas;
class SceneObject;
} // namespace engine

namespace Quarn::Tovra::Minigames::DecisionesPeligrosas {

class UITreeNode;

// The decision tree game: a story told as a tree of pictures drawn in the world. The user taps one
// of the two pictures below the current one; the chosen branch grows its own pictures and plays its
// narration. What each ending does (reset, won screen, confetti, repeat button) is authored in the
// narrations' messages, which call the public operations below.
class TreeGameMinigameManager : public engine::Component {
public:
    struct TreeGameStruct {
        bool positiveDecision = false;
        std::shared_ptr<engine::Asset> sprite;
        std::string text;
        engine::Ref<AudioCueSequence> audioSequence;

        TreeGameStruct() = default;
        TreeGameStruct(bool positive, std::shared_ptr<engine::Asset> picture)
            : positiveDecision(positive), sprite(std::move(picture)) {}
        TreeGameStruct(bool positive, std::shared_ptr<engine::Asset> picture, std::string outcome)
            : positiveDecision(positive), sprite(std::move(picture)), text(std::move(outcome)) {}
        TreeGameStruct(bool positive, std::shared_ptr<engine::Asset> picture,
                       engine::Ref<AudioCueSequence> audio)
            : positiveDecision(positive), sprite(std::move(picture)), audioSequence(audio) {}
        TreeGameStruct(bool positive, std::shared_ptr<engine::Asset> picture,
                       engine::Ref<AudioCueSequence> audio, std::string outcome)
            : positiveDecision(positive), sprite(std::move(picture)), text(std::move(outcome)),
              audioSequence(audio) {}

        bool operator==(const TreeGameStruct& o) const {
            return positiveDecision == o.positiveDecision && sprite == o.sprite && text == o.text &&
                   audioSequence.get() == o.audioSequence.get();
        }
    };
    using StoryNode = ::Quarn::Tovra::Minigames::DecisionesPeligrosas::TreeNode<TreeGameStruct>;
    using StoryNodePtr = StoryNode::Ptr;

    static constexpr const char* TEXT_A =
        "Hizo tantas compras innecesarias, que ahora no tiene para pagar el transporte al trabajo. "
        "¡Será mejor que vuelvas al principio!";
    static constexpr const char* TEXT_B =
        "Cuando llegó el cobro de la tarjeta de crédito, Velmira no sabía de dónde iba a sacar el dinero "
        "para pagar la cuota. Será mejor que vuelvas al principio y la aconsejes de nuevo.";

    engine::Ref<engine::Camera> minigameCamera;
    engine::TemplateRef TreeNode; // the node picture
    engine::TemplateRef treeLine;
    engine::Ref<engine::SceneObject> treeNodeHolder;
    engine::Ref<engine::SceneObject> resetPanel;
    engine::Ref<engine::SceneObject> gameWonPanel;
    engine::Ref<engine::SceneObject> gameWonBackground;
    float childVerticalSeparation = 2.5f;
    float maxHorizontalSpread = 10;
    std::vector<std::shared_ptr<engine::Asset>> gameSprites = std::vector<std::shared_ptr<engine::Asset>>(11);
    std::vector<engine::Ref<AudioCueSequence>> audioSequences = std::vector<engine::Ref<AudioCueSequence>>(9);
    engine::Ref<engine::Canvas> canvas;
    // The won confetti: each object is moved under the canvas, shown and sent "Play".
    std::vector<engine::Ref<engine::SceneObject>> confettiObjects;
    engine::Vector3 startingNodePos{0, 2.5f, 0};

    engine::Vector3 startingCameraPos;
    float startingCameraSize = 5;
    StoryNodePtr referenceTree;
    engine::Ref<UITreeNode> currentUINode;

    void Reset();
    void CreateRoot(const StoryNodePtr& tn);
    void CreateChildren(const StoryNodePtr& tn, engine::SceneObject* parentNode);
    void SelectChild(int index);
    void PlayCurrentNodeAudio();
    void StopCurrentNodeAudio();
    void RestartGame();

    // Called by the narrations' messages.
    void ZoomToNode(UITreeNode* node);
    void ZoomToCurrentNode();
    void ZoomToFirstChild();
    void ZoomWithChildren();
    void AnimateFirstChild();
    void AnimateSecondChild();
    void AnimateChild(int childIndex);
    void ShowConfetti();
    void ShowRepeatButton();
    void ShowGameWonScreen();
    void StartResetCoroutine();

    // The story's fixed tree over the pictures and narrations of the settings.
    StoryNodePtr BuildStoryTree() const;
    // The x of each of n children below a parent at parentX.
    static std::vector<float> ChildXs(float parentX, int n, float maxHorizontalSpread);

    void Start() override;
    void Update() override;
    static void Register(engine::TypeBuilder<TreeGameMinigameManager>& t);

private:
    engine::Routine ResetRoutine();
    void MoveCamera(engine::Vector3 position, float size, bool positionEased);

    engine::TweenHandle cameraMove_;
    engine::TweenHandle cameraSize_;
};

} // namespace Quarn::Tovra::Minigames::DecisionesPeligrosas
