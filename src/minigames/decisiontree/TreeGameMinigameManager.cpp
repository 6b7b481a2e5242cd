/*
 * Plays a branching story by moving two references in step: referenceTree is the current story
 * node and currentUINode is its drawn picture. Start records the camera's resting view, wires the
 * repeat button and calls Reset, which clears the drawn nodes, rebuilds the story and draws the
 * root with its children. A tap caught in Update goes to SelectChild, which draws one more
 * generation under the chosen picture, moves both references down and switches the narration. The
 * zoom and animation methods read currentUINode, so they follow whatever was chosen last.
 */
#include "minigames/decisiontree/TreeGameMinigameManager.h"

#include "minigames/decisiontree/UITreeNode.h"
#include "minigames/decisiontree/UITreeNodeLine.h"

#include "audio/AudioCueSequence.h"
#include "cues/BaseCamera.h"
#include "cues/CueEffects.h"
#include "messages/Message.h"
#include "screens/HUD.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/World.h"
#include "engine/device/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"

#include <cstddef>

namespace Quarn::Tovra::Minigames::DecisionesPeligrosas {

TOVRA_REGISTER_TYPE(TreeGameMinigameManager,
                    "Quarn.Tovra.Minigames.DecisionesPeligrosas.TreeGameMinigameManager");

namespace {
// Also the distance to the story's z = 0 plane once negated, which Update uses to turn a tap into
// a world point.
constexpr float kCameraZ = -10;
// In seconds, shared by the position and size tweens so that both end together.
constexpr float kZoomTime = 2;
} // namespace

// The strings are the names by which settings and messages find these members, so a C++ rename can
// leave them alone, while changing a string breaks whatever still uses the old one.
void TreeGameMinigameManager::Register(engine::TypeBuilder<TreeGameMinigameManager>& t) {
    t.Base<engine::Component>();
    t.Setting("minigameCamera", &TreeGameMinigameManager::minigameCamera);
    t.Setting("TreeNode", &TreeGameMinigameManager::TreeNode);
    t.Setting("treeLine", &TreeGameMinigameManager::treeLine);
    t.Setting("treeNodeHolder", &TreeGameMinigameManager::treeNodeHolder);
    t.Setting("resetPanel", &TreeGameMinigameManager::resetPanel);
    t.Setting("gameWonPanel", &TreeGameMinigameManager::gameWonPanel);
    t.Setting("gameWonBackground", &TreeGameMinigameManager::gameWonBackground);
    t.Setting("childVerticalSeparation", &TreeGameMinigameManager::childVerticalSeparation);
    t.Setting("maxHorizontalSpread", &TreeGameMinigameManager::maxHorizontalSpread);
    t.Setting("gameSprites", &TreeGameMinigameManager::gameSprites);
    t.Setting("audioSequences", &TreeGameMinigameManager::audioSequences);
    t.Setting("canvas", &TreeGameMinigameManager::canvas);
    t.Setting("confettiObjects", &TreeGameMinigameManager::confettiObjects);
    t.Setting("startingNodePos", &TreeGameMinigameManager::startingNodePos);

    t.Message("Reset", &TreeGameMinigameManager::Reset);
    t.Message("SelectChild", &TreeGameMinigameManager::SelectChild);
    t.Message("PlayCurrentNodeAudio", &TreeGameMinigameManager::PlayCurrentNodeAudio);
    t.Message("StopCurrentNodeAudio", &TreeGameMinigameManager::StopCurrentNodeAudio);
    t.Message("RestartGame", &TreeGameMinigameManager::RestartGame);
    t.Message("ZoomToNode", &TreeGameMinigameManager::ZoomToNode);
    t.Message("ZoomToCurrentNode", &TreeGameMinigameManager::ZoomToCurrentNode);
    t.Message("ZoomToFirstChild", &TreeGameMinigameManager::ZoomToFirstChild);
    t.Message("ZoomWithChildren", &TreeGameMinigameManager::ZoomWithChildren);
    t.Message("AnimateFirstChild", &TreeGameMinigameManager::AnimateFirstChild);
    t.Message("AnimateSecondChild", &TreeGameMinigameManager::AnimateSecondChild);
    t.Message("AnimateChild", &TreeGameMinigameManager::AnimateChild);
    t.Message("ShowConfetti", &TreeGameMinigameManager::ShowConfetti);
    t.Message("ShowRepeatButton", &TreeGameMinigameManager::ShowRepeatButton);
    t.Message("ShowGameWonScreen", &TreeGameMinigameManager::ShowGameWonScreen);
    t.Message("StartResetCoroutine", &TreeGameMinigameManager::StartResetCoroutine);
}

void TreeGameMinigameManager::Start() {
    if (engine::Camera* cam = minigameCamera.get()) {
        // Centres the view between the root and the row below it: with the default settings, y =
        // 2.5 - 0.5 * 2.5 = 1.25.
        cam->transform().SetPosition(
            {startingNodePos.x, startingNodePos.y - 0.5f * childVerticalSeparation, kCameraZ});
        // Recorded before Reset at the end of Start, because Reset sends the camera back to these
        // values.
        startingCameraPos = cam->transform().position();
        startingCameraSize = cam->orthographicSize;
    } else {
        engine::Log::Error("TreeGameMinigameManager: no minigameCamera set");
    }
    if (gameWonPanel) gameWonPanel->SetActive(false);
    if (gameWonBackground) gameWonBackground->SetActive(false);
    if (auto* hud = ::Tovra::Framework::HUD::Find(); hud && hud->repeatButton) {
        // Drops listeners added from code earlier, so a click does not run them next to
        // RestartGame.
        hud->repeatButton->onClick.RemoveAllListeners();
        hud->repeatButton->onClick.AddListener(
            engine::WhileAlive(this, &TreeGameMinigameManager::RestartGame));
    }
    // Comes last because it needs the recorded camera view and draws the first pictures.
    Reset();
}

// Spaces the children evenly and symmetrically around the parent. With parentX 0 and spread 10,
// two children stand at -2.5 and 2.5, using only half the spread, and three stand at -5, 0 and 5.
// A single child stays at parentX, and n = 0 gives an empty list.
std::vector<float> TreeGameMinigameManager::ChildXs(float parentX, int n, float spread) {
    float step = 0, first = parentX;
    if (n == 2) {
        step = 0.5f * spread;
        first = parentX - 0.25f * spread;
    } else if (n > 2) {
        step = spread / static_cast<float>(n - 1);
        first = parentX - 0.5f * spread;
    }
    std::vector<float> xs;
    for (int i = 0; i < n; ++i)
        xs.push_back(first + static_cast<float>(i) * step);
    return xs;
}

// Builds a fresh tree on each call, so Reset starts from nodes that no earlier run has touched.
// The order in which children are added is the index that SelectChild and AnimateChild take.
TreeGameMinigameManager::StoryNodePtr TreeGameMinigameManager::BuildStoryTree() const {
    // A settings list shorter than the story expects gives an empty picture or narration instead
    // of a read past its end.
    auto S = [this](std::size_t i) { return i < gameSprites.size() ? gameSprites[i] : nullptr; };
    auto A = [this](std::size_t i) {
        return i < audioSequences.size() ? audioSequences[i] : engine::Ref<AudioCueSequence>();
    };
    auto root = StoryNode::Create({true, S(0), A(0)});
    // Naming the vector type selects the AddChildren overload that takes values rather than
    // finished nodes. The first child gets no children of its own, so that branch ends there.
    auto rootKids = root->AddChildren(std::vector<TreeGameStruct>{{false, S(1), A(1)}, {true, S(2), A(2)}});
    auto n1 = rootKids[1];
    auto n1Kids = n1->AddChildren(std::vector<TreeGameStruct>{{false, S(4), A(4)}, {true, S(3), A(3)}});
    auto n10 = n1Kids[0], n11 = n1Kids[1];
    // Picture and narration numbers do not run in parallel: here picture 6 goes with narration 5
    // and picture 5 with narration 6.
    auto n10Kids = n10->AddChildren(std::vector<TreeGameStruct>{{true, S(6), A(5)}, {false, S(5), A(6)}});
    // An only child cannot be tapped, since Update wants at least two; it is reached by calling
    // SelectChild(0). It has no narration, so entering it plays nothing.
    n11->AddChild(TreeGameStruct{false, S(7), std::string(TEXT_A)});
    n10Kids[0]->AddChild(TreeGameStruct{false, S(8), std::string(TEXT_B)});
    n10Kids[1]->AddChildren(std::vector<TreeGameStruct>{{true, S(9), A(7)}, {false, S(10), A(8)}});
    return root;
}

// Returns the game to the root without reloading the scene. The won screen and the repeat button
// are not touched here.
void TreeGameMinigameManager::Reset() {
    // Must run while referenceTree still names the old node, since that is where the narration to
    // stop is found. On the first call the tree is null and nothing happens.
    StopCurrentNodeAudio();
    if (engine::SceneObject* holder = treeNodeHolder.get()) {
        // The children are listed before any is destroyed, so the loop does not depend on the
        // holder's child list staying unchanged. Pictures and lines share this holder, so both go,
        // and the new root is created too late to be caught.
        std::vector<engine::SceneObject*> old;
        for (int i = 0; i < holder->childCount(); ++i)
            old.push_back(holder->GetChild(i));
        for (engine::SceneObject* o : old)
            engine::Destroy(o);
    }
    // Cleared first so that a failure in CreateRoot leaves no reference to a picture of the old
    // tree.
    currentUINode = nullptr;
    referenceTree = BuildStoryTree();
    MoveCamera(startingCameraPos, startingCameraSize, true);
    CreateRoot(referenceTree);
    PlayCurrentNodeAudio();
}

// Draws the root at startingNodePos, makes it the current picture and draws its children. Without
// a template it only logs, and currentUINode stays null, which makes taps and zooms do nothing.
void TreeGameMinigameManager::CreateRoot(const StoryNodePtr& tn) {
    if (!tn) return;
    engine::SceneObject* obj = engine::Instantiate(TreeNode, treeNodeHolder.get());
    if (!obj) {
        engine::Log::Error("TreeGameMinigameManager: the TreeNode template is not set");
        return;
    }
    if (const auto& pic = tn->Value().sprite; pic && !pic->name.empty()) obj->name = pic->name;
    obj->transform().SetPosition(startingNodePos);
    obj->transform().SetRotation(engine::Quaternion{});
    auto* ui = obj->GetComponent<UITreeNode>();
    currentUINode = ui;
    if (ui) {
        // The copy woke before it was placed.
        ui->originalPos = startingNodePos;
        ui->SetSpriteImage(tn->Value().sprite);
    }
    CreateChildren(tn, obj);
}

// Draws just the direct children of tn; grandchildren appear once SelectChild enters one of these.
// For a root at (0, 2.5) with two children and default settings, the pictures land at (-2.5, 0)
// and (2.5, 0).
void TreeGameMinigameManager::CreateChildren(const StoryNodePtr& tn, engine::SceneObject* parentNode) {
    if (!tn || !parentNode) return;
    // The parent's position at this moment, float included, so a later generation can sit up to
    // half a unit per axis away from where its parent was first placed.
    engine::Vector3 p = parentNode->transform().position();
    auto* parentUI = parentNode->GetComponent<UITreeNode>();
    const auto& kids = tn->Children();
    std::vector<float> xs = ChildXs(p.x, static_cast<int>(kids.size()), maxHorizontalSpread);
    for (std::size_t i = 0; i < kids.size(); ++i) {
        engine::SceneObject* child = engine::Instantiate(TreeNode, treeNodeHolder.get());
        if (!child) {
            engine::Log::Error("TreeGameMinigameManager: the TreeNode template is not set");
            return;
        }
        // Named after its picture, so a node can be told from its siblings (logs, scripted runs).
        if (const auto& pic = kids[i]->Value().sprite; pic && !pic->name.empty()) child->name = pic->name;
        engine::Vector3 pos{xs[i], p.y - childVerticalSeparation, 0};
        child->transform().SetPosition(pos);
        child->transform().SetRotation(engine::Quaternion{});
        if (auto* r = child->GetComponent<engine::SpriteRenderer>()) r->sprite = kids[i]->Value().sprite;
        auto* ui = child->GetComponent<UITreeNode>();
        // Replaces the position noted when the copy woke, so the float circles the node's real
        // place.
        if (ui) ui->originalPos = pos;
        // Added even when ui is null, which keeps positions in this list equal to the story's
        // child indices.
        if (parentUI) parentUI->children.emplace_back(ui);

        if (engine::SceneObject* line = engine::Instantiate(treeLine, treeNodeHolder.get())) {
            // Starts at the midpoint, such as (-1.25, 1.25) between (0, 2.5) and (-2.5, 0); the
            // line's own Update then stretches and turns it.
            line->transform().SetPosition((p + pos) * 0.5f);
            if (auto* l = line->GetComponent<UITreeNodeLine>()) l->SetNodes(parentNode, child);
        }
    }
}

void TreeGameMinigameManager::Update() {
    if (!engine::Input::GetMouseButtonDown(0)) return;
    UITreeNode* current = currentUINode.get();
    // With fewer than two children there is no choice to make, so taps are ignored.
    if (!current || current->children.size() < 2) return;
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    engine::Vector2 screen = engine::Input::mousePosition();
    engine::Vector3 world = cam->ScreenToWorldPoint({screen.x, screen.y, -kCameraZ});
    for (std::size_t i = 0; i < current->children.size(); ++i) {
        UITreeNode* c = current->children[i].get();
        if (c && c->ContainsPoint({world.x, world.y})) {
            SelectChild(static_cast<int>(i));
            // Stops at the first hit, so overlapping pictures give one choice. Going on would test
            // the old node's children against a story that has already moved down.
            return;
        }
    }
}

// Enters a child of the current node. The index must be valid in both the story's and the
// picture's lists, as the drawn list can be shorter or hold an empty entry; otherwise it warns and
// changes nothing. Siblings not chosen stay on screen but no longer answer taps, because Update
// looks only at the current node's children.
void TreeGameMinigameManager::SelectChild(int index) {
    UITreeNode* current = currentUINode.get();
    if (!referenceTree || !current || index < 0 ||
        static_cast<std::size_t>(index) >= referenceTree->Children().size() ||
        static_cast<std::size_t>(index) >= current->children.size() ||
        !current->children[static_cast<std::size_t>(index)]) {
        engine::Log::Warning("TreeGameMinigameManager: no child " + std::to_string(index) + " to choose");
        return;
    }
    // Comes before referenceTree moves, or it would stop the new node's narration and leave the
    // old one running.
    StopCurrentNodeAudio();
    if (auto* sound = current->GetComponent<CueEffectSound>()) sound->CueIn();
    StoryNodePtr c = (*referenceTree)[static_cast<std::size_t>(index)];
    UITreeNode* childUI = current->children[static_cast<std::size_t>(index)].get();
    CreateChildren(c, childUI->gameObject());
    referenceTree = c;
    currentUINode = childUI;
    PlayCurrentNodeAudio();
}

// Acts on the node referenceTree names, so callers move that reference first. A node without a
// narration is silent.
void TreeGameMinigameManager::PlayCurrentNodeAudio() {
    if (!referenceTree) return;
    if (AudioCueSequence* seq = referenceTree->Value().audioSequence.get()) {
        seq->gameObject()->SetActive(true);
        // A sequence plays itself on its first frame: playing it here as well would run it twice.
        if (seq->WasStarted()) seq->Play();
    }
}

// Leaves referenceTree where it is. A sequence switched off here is switched on again by
// PlayCurrentNodeAudio when its node is next entered.
void TreeGameMinigameManager::StopCurrentNodeAudio() {
    if (!referenceTree) return;
    if (AudioCueSequence* seq = referenceTree->Value().audioSequence.get()) {
        seq->Stop();
        // Not yet on its first frame: it would still start itself.
        if (!seq->WasStarted()) seq->gameObject()->SetActive(false);
    }
}

// Glides to a point and view size over kZoomTime. The z of position is ignored in favour of
// kCameraZ, so callers can pass a node's position as it is. Only the movement's easing depends on
// positionEased; the size always uses OutExpo.
void TreeGameMinigameManager::MoveCamera(engine::Vector3 position, float size, bool positionEased) {
    engine::Camera* cam = minigameCamera.get();
    if (!cam) return;
    // The newest zoom wins: two tweens on one camera would pull against each other.
    cameraMove_.Kill();
    cameraSize_.Kill();
    cameraMove_ = engine::Tween::Move(cam->transform(), {position.x, position.y, kCameraZ}, kZoomTime);
    cameraMove_.SetEase(positionEased ? engine::Ease::OutExpo : engine::kDefaultEase);
    // The tween outlives this call, so its callbacks hold a Ref and test it instead of keeping the
    // raw pointer.
    engine::Ref<engine::Camera> ref(cam);
    cameraSize_ = engine::Tween::To([ref] { return ref ? ref->orthographicSize : 0.0f; },
                                    [ref](float v) {
                                        if (ref) ref->orthographicSize = v;
                                    },
                                    size, kZoomTime, cam);
    cameraSize_.SetEase(engine::Ease::OutExpo);
}

void TreeGameMinigameManager::ZoomToNode(UITreeNode* node) {
    if (!node) return;
    // Read once: the node floats on, and the camera does not follow it.
    engine::Vector3 p = node->transform().position();
    MoveCamera(p, 3, false);
}

void TreeGameMinigameManager::ZoomToCurrentNode() {
    ZoomToNode(currentUINode.get());
}

void TreeGameMinigameManager::ZoomToFirstChild() {
    if (UITreeNode* current = currentUINode.get(); current && !current->children.empty())
        ZoomToNode(current->children.front().get());
}

// Frames the current node and the row below it, using the same halfway point as Start. A node with
// fewer than two children is shown alone and closer, at size 3 instead of 5.
void TreeGameMinigameManager::ZoomWithChildren() {
    UITreeNode* current = currentUINode.get();
    if (!current) return;
    if (current->children.size() < 2) {
        ZoomToNode(current);
        return;
    }
    engine::Vector3 p = current->transform().position();
    MoveCamera({p.x, p.y - 0.5f * childVerticalSeparation, kCameraZ}, 5, true);
}

void TreeGameMinigameManager::AnimateChild(int childIndex) {
    UITreeNode* current = currentUINode.get();
    // The negative test has to come first: -1 cast to size_t and increased by one wraps to 0,
    // which would pass the size check.
    if (!current || childIndex < 0 || current->children.size() < static_cast<std::size_t>(childIndex) + 1)
        return;
    if (UITreeNode* c = current->children[static_cast<std::size_t>(childIndex)].get()) c->AnimateSelection();
}

void TreeGameMinigameManager::AnimateFirstChild() {
    AnimateChild(0);
}

void TreeGameMinigameManager::AnimateSecondChild() {
    AnimateChild(1);
}

void TreeGameMinigameManager::ShowConfetti() {
    // Without a canvas the confetti keeps its present parent and is still shown.
    engine::SceneObject* under = canvas ? canvas->gameObject() : nullptr;
    for (auto& c : confettiObjects) {
        engine::SceneObject* obj = c.get();
        if (!obj) continue;
        if (under) obj->SetParent(under, false);
        obj->SetActive(true);
        ::Message::Send(obj, "Play", false);
    }
}

// Only reveals the button; Start has already tied its click to RestartGame.
void TreeGameMinigameManager::ShowRepeatButton() {
    auto* hud = ::Tovra::Framework::HUD::Find();
    if (!hud) return;
    if (hud->repeatButton) hud->repeatButton->gameObject()->SetActive(true);
    hud->EnableRepeat();
}

void TreeGameMinigameManager::ShowGameWonScreen() {
    if (gameWonPanel) gameWonPanel->SetActive(true);
    if (gameWonBackground) gameWonBackground->SetActive(true);
}

void TreeGameMinigameManager::StartResetCoroutine() {
    StartRoutine(ResetRoutine(), "ResetRoutine");
}

// Hides the rebuild behind resetPanel: fade in, wait a second, reset, fade out. Without the panel
// or its fade the reset still happens after the same wait.
engine::Routine TreeGameMinigameManager::ResetRoutine() {
    CueEffectFade* fade = resetPanel ? resetPanel->GetComponent<CueEffectFade>() : nullptr;
    if (fade) fade->CueIn();
    co_await engine::Seconds(1);
    Reset();
    // Looked up again because the panel may have been destroyed during the wait, which would leave
    // the earlier pointer dangling.
    fade = resetPanel ? resetPanel->GetComponent<CueEffectFade>() : nullptr;
    if (fade) fade->CueOut();
}

// Reloads the whole scene, unlike Reset, so Start runs again and hides the won screen.
void TreeGameMinigameManager::RestartGame() {
    if (BaseCamera* cam = BaseCamera::current.get()) cam->FadeOut(0.25f);
    // The name is stored before the load, while this scene is still the active one.
    engine::StoredSettings::SetString("SceneToLoad", engine::SceneManager::ActiveSceneName());
    engine::SceneManager::LoadScene("Loader");
}

} // namespace Quarn::Tovra::Minigames::DecisionesPeligrosas
