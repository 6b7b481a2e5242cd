/*
 * Tests a story game in which the player taps through a tree of pictures. The first cases check
 * the plain tree and the horizontal layout of children without a scene. The DecisionTree fixture
 * then builds a small world with a camera, templates, pictures and long narrations, and drives the
 * game through injected taps or direct calls. Choosing a child moves the current node, draws its
 * children and swaps the narration, while a reset starts again at the root. The fixture fills in
 * the game's fields before activating it, since it starts from them.
 */
#include "minigames/decisiontree/EndgamePanel.h"
#include "minigames/decisiontree/TreeGameMinigameManager.h"
#include "minigames/decisiontree/TreeNode.h"
#include "minigames/decisiontree/UITreeNode.h"
#include "minigames/decisiontree/UITreeNodeLine.h"

#include "audio/AudioCueSequence.h"
#include "cues/CueEffects.h"

#include "engine/device/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextureAsset.h"
#include "engine/testing/Harness.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Quarn::Tovra::Minigames::DecisionesPeligrosas;
using Game = TreeGameMinigameManager;

namespace {

// ---- the generic tree ----

TEST(DecisionTreeNode, ChildrenKeepTheirOrderAndParentAndRemovalKeepsTheParentLink) {
    auto root = TreeNode<int>::Create(1);
    auto added = root->AddChildren(std::vector<int>{2, 3});
    // Node 4 hangs below node 2, so the order of the later visit tells depth first from level by
    // level.
    auto four = added[0]->AddChild(4);
    auto five = TreeNode<int>::Create(5);
    EXPECT_EQ(root->AddChild(five), five);

    ASSERT_EQ(root->Children().size(), 3u);
    EXPECT_EQ((*root)[0]->Value(), 2);
    EXPECT_EQ((*root)[2], five);
    // An index past the last child gives null instead of failing.
    EXPECT_EQ((*root)[3], nullptr);
    EXPECT_EQ(five->Parent(), root);
    EXPECT_EQ(four->Parent(), added[0]);
    EXPECT_EQ(root->Parent(), nullptr);

    std::vector<int> visited;
    root->Traverse([&](int v) { visited.push_back(v); });
    // A parent comes before its children, and a whole branch before the next sibling: 1, then 2
    // with its child 4, then 3 and 5.
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 4, 3, 5}));

    EXPECT_TRUE(root->RemoveChild(added[1]));
    // The second removal finds nothing and returns false. The parent link survives removal, so a
    // set parent does not prove that the node is still in that parent's list.
    EXPECT_FALSE(root->RemoveChild(added[1]));
    EXPECT_EQ(added[1]->Parent(), root);
    EXPECT_EQ(root->Children().size(), 2u);
}

TEST(DecisionTreeNode, FlattenKeepsTheFirstOfEqualValuesAndTraverseStillVisitsEveryNode) {
    auto root = TreeNode<int>::Create(7);
    // AddChildren returns the new nodes in order, so [0] is the inner 7. The tree holds six nodes,
    // 7, 7, 3, 7, 3 and 9, but only three different values.
    root->AddChildren(std::vector<int>{7, 3})[0]->AddChildren(std::vector<int>{7, 3, 9});
    int visits = 0;
    root->Traverse([&](int) { ++visits; });
    EXPECT_EQ(visits, 6);
    EXPECT_EQ(root->Flatten(), (std::vector<int>{7, 3, 9}));
}

TEST(DecisionTreeNode, ANodeCannotContainItselfAndMovesWhenAddedElsewhere) {
    auto root = TreeNode<int>::Create(1);
    auto a = root->AddChild(2);
    auto b = a->AddChild(3);
    // Adding an ancestor below its own descendant would make a loop that Traverse could never
    // leave, so it is refused with null and the lists stay as they were.
    EXPECT_EQ(b->AddChild(root), nullptr);
    EXPECT_EQ(a->AddChild(a), nullptr);
    EXPECT_TRUE(b->Children().empty());

    // Re-adding to another parent leaves only one list holding it.
    root->AddChild(b);
    EXPECT_TRUE(a->Children().empty());
    EXPECT_EQ(b->Parent(), root);
    EXPECT_EQ(root->Flatten(), (std::vector<int>{1, 2, 3}));
    // A null node is refused in the same way, with null as the answer.
    EXPECT_EQ(root->AddChild(TreeNode<int>::Ptr()), nullptr);
}

TEST(DecisionTreeLayout, ChildrenAreSpreadAroundTheParent) {
    struct Case {
        float parentX;
        int n;
        float spread;
        std::vector<float> want;
    };
    const Case cases[] = {
        {4, 2, 10, {1.5f, 6.5f}}, {4, 3, 10, {-1, 4, 9}},       {4, 1, 10, {4}},
        {4, 0, 10, {}},           {0, 5, 8, {-4, -2, 0, 2, 4}},
    };
    // Three or more children fill the whole spread: five over 8 units around 0 stand 2 apart, from
    // -4 to 4. Two children use only half of it: around 4 with spread 10 they stand at 1.5 and
    // 6.5, not at -1 and 9. A single child sits right under its parent.
    for (const auto& c : cases) {
        auto got = Game::ChildXs(c.parentX, c.n, c.spread);
        ASSERT_EQ(got.size(), c.want.size()) << c.n;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_FLOAT_EQ(got[i], c.want[i]) << c.n << " children, #" << i;
    }
}

// ---- the game in a world ----

std::shared_ptr<engine::Asset> Picture(const std::string& name) {
    auto a = std::make_shared<engine::TextureAsset>();
    a->name = name;
    a->texture = engine::Texture(200, 200); // 2 x 2 units at 100 pixels a unit
    return a;
}

struct DecisionTree : ::testing::Test {
    engine::testing::Harness h;
    Game* game = nullptr;
    engine::Camera* cam = nullptr;
    engine::SceneObject* holder = nullptr;
    // Kept in the same order as the game's audioSequences, so one index serves both here and in
    // Playing.
    std::vector<AudioCueSequence*> narrations;

    void SetUp() override {
        auto* camObj = h.Create("Main Camera");
        camObj->tag = "MainCamera";
        cam = camObj->AddComponent<engine::Camera>();

        // Active templates under an inactive shelf: copies come out active.
        auto* shelf = h.Create("Templates");
        shelf->SetActive(false);
        auto* nodeTemplate = h.Create("Node", shelf);
        nodeTemplate->AddComponent<engine::SpriteRenderer>();
        nodeTemplate->AddComponent<UITreeNode>();
        nodeTemplate->AddComponent<CueEffectSound>();
        auto* lineTemplate = h.Create("Line", shelf);
        lineTemplate->AddComponent<UITreeNodeLine>();
        holder = h.Create("Holder");

        auto* host = h.Create("Game");
        // The host stays inactive until every field is set and Configure has run. Activated
        // earlier, the game could start without its templates, pictures or narrations.
        host->SetActive(false);
        game = host->AddComponent<Game>();
        game->minigameCamera = cam;
        game->TreeNode.live = nodeTemplate;
        game->treeLine.live = lineTemplate;
        game->treeNodeHolder = holder;
        game->childVerticalSeparation = 3;
        for (int i = 0; i < 11; ++i)
            game->gameSprites[static_cast<std::size_t>(i)] = Picture("S" + std::to_string(i));
        for (int i = 0; i < 9; ++i) {
            auto* seq = h.Create("A" + std::to_string(i))->AddComponent<AudioCueSequence>();
            // A long silent pause keeps the narration running until it is stopped.
            seq->audioClips.resize(1);
            seq->audioClips[0].startPause = 100;
            // Narrations start switched off. The game switches one on when its node becomes
            // current.
            seq->gameObject()->SetActive(false);
            narrations.push_back(seq);
            game->audioSequences[static_cast<std::size_t>(i)] = seq;
        }
        // Runs after the narrations exist and before the game starts, so an override can still
        // change their clips.
        Configure();
        host->SetActive(true);
        h.StepFrames(2);
    }
    // Hook for derived fixtures that need to alter the setup before the game is activated.
    virtual void Configure() {}

    bool Playing(int i) const {
        return narrations[static_cast<std::size_t>(i)]->IsRoutineRunning("PlaySequence");
    }
    UITreeNode* Current() const { return game->currentUINode.get(); }
    // Lines share the holder with the nodes, so childCount alone would count too much.
    int LiveNodes() const {
        int n = 0;
        for (int i = 0; i < holder->childCount(); ++i)
            if (holder->GetChild(i)->GetComponent<UITreeNode>()) ++n;
        return n;
    }
    // A tap at a world point, through the main camera.
    void TapAt(engine::Vector3 world) {
        engine::Vector3 s = cam->WorldToScreenPoint(world);
        // As the platform loop does: each frame's input starts afresh.
        engine::Input::BeginFrame();
        // The press and the release each get a frame of their own, so the game sees both the
        // button going down and coming up.
        engine::Input::InjectPointer({s.x, s.y}, true);
        h.StepFrames(1);
        engine::Input::BeginFrame();
        engine::Input::InjectPointer({s.x, s.y}, false);
        h.StepFrames(1);
        engine::Input::BeginFrame();
    }
    void TapChild(int i) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test
        // carries on with its own checks.
        ASSERT_TRUE(Current());
        ASSERT_LT(static_cast<std::size_t>(i), Current()->children.size());
        // Nodes drift around their original place, so the tap aims at where the child is now.
        TapAt(Current()->children[static_cast<std::size_t>(i)]->transform().position());
    }
};

TEST_F(DecisionTree, TheStoryTreeHasItsFixedShapePicturesNarrationsAndTexts) {
    struct Case {
        // Child indexes to follow from the root: {1, 0, 1} is the second child, then its first,
        // then that one's second. The empty path is the root itself.
        std::vector<int> path;
        bool positive;
        int sprite;
        int audio; // -1: none
        const char* text;
        std::size_t children;
    };
    const Case cases[] = {
        {{}, true, 0, 0, "", 2},
        {{0}, false, 1, 1, "", 0},
        {{1}, true, 2, 2, "", 2},
        {{1, 0}, false, 4, 4, "", 2},
        {{1, 0, 0}, true, 6, 5, "", 1},
        {{1, 0, 0, 0}, false, 8, -1, Game::TEXT_B, 0},
        {{1, 0, 1}, false, 5, 6, "", 2},
        {{1, 0, 1, 0}, true, 9, 7, "", 0},
        {{1, 0, 1, 1}, false, 10, 8, "", 0},
        {{1, 1}, true, 3, 3, "", 1},
        {{1, 1, 0}, false, 7, -1, Game::TEXT_A, 0},
    };
    auto root = game->BuildStoryTree();
    for (const auto& c : cases) {
        auto n = root;
        for (int i : c.path)
            n = (*n)[static_cast<std::size_t>(i)];
        ASSERT_TRUE(n);
        const auto& v = n->Value();
        // Names the failing case by its picture number, which is different in each row.
        SCOPED_TRACE(c.sprite);
        EXPECT_EQ(v.positiveDecision, c.positive);
        EXPECT_EQ(v.sprite, game->gameSprites[static_cast<std::size_t>(c.sprite)]);
        EXPECT_EQ(v.audioSequence.get(),
                  c.audio < 0 ? nullptr : narrations[static_cast<std::size_t>(c.audio)]);
        EXPECT_EQ(v.text, c.text);
        EXPECT_EQ(n->Children().size(), c.children);
    }
    // Flatten drops equal values, so 11 also shows that no two nodes of the story hold the same
    // value.
    EXPECT_EQ(root->Flatten().size(), 11u);
}

TEST_F(DecisionTree, FirstFramePlacesTheCameraDrawsTheRootWithTwoChildrenAndStartsItsNarration) {
    EXPECT_FLOAT_EQ(game->startingCameraPos.x, 0);
    // The root stands at y 2.5 and the camera looks 1.5 lower, at y 1, to take in the children as
    // well.
    EXPECT_FLOAT_EQ(game->startingCameraPos.y, 2.5f - 1.5f);
    EXPECT_FLOAT_EQ(game->startingCameraPos.z, -10);
    ASSERT_TRUE(Current());
    EXPECT_EQ(Current()->GetSpriteName(), "S0");
    EXPECT_EQ(Current()->originalPos, (engine::Vector3{0, 2.5f, 0}));
    ASSERT_EQ(Current()->children.size(), 2u);
    // The children lie childVerticalSeparation below the root: 2.5 - 3 = -0.5. Their 5 units of
    // distance are what ChildXs gives two children for a spread of 10.
    EXPECT_EQ(Current()->children[0]->originalPos, (engine::Vector3{-2.5f, -0.5f, 0}));
    EXPECT_EQ(Current()->children[1]->originalPos, (engine::Vector3{2.5f, -0.5f, 0}));
    // Children show their picture directly, without a name.
    EXPECT_EQ(Current()->children[1]->GetComponent<engine::SpriteRenderer>()->sprite, game->gameSprites[2]);
    EXPECT_EQ(Current()->children[1]->GetSpriteName(), "");
    EXPECT_EQ(LiveNodes(), 3);
    EXPECT_EQ(holder->childCount(), 5); // and two lines
    EXPECT_TRUE(narrations[0]->gameObject()->activeSelf());
    EXPECT_TRUE(Playing(0));
}

TEST_F(DecisionTree, TapsChooseOnlyAChildOfTheCurrentNodeThatHasAChoice) {
    // Neither tap may move the choice: the current node is not its own child, and the second point
    // lies away from the drawn nodes.
    TapAt({0, 2.5f, 0}); // the current node itself
    TapAt({12, -8, 0});  // nothing
    EXPECT_EQ(game->referenceTree->Value().sprite, game->gameSprites[0]);

    TapChild(1);
    EXPECT_EQ(game->referenceTree->Value().sprite, game->gameSprites[2]);
    EXPECT_FALSE(Playing(0));
    EXPECT_TRUE(Playing(2));
    ASSERT_EQ(Current()->children.size(), 2u);
    // Children are placed below the parent's momentary position, which may be up to 0.5 off its
    // home at -0.5. That allows -3.5 give or take 0.5, plus a little for rounding.
    EXPECT_NEAR(Current()->children[0]->originalPos.y, -0.5f - 3, 0.51f); // below the floating parent
    EXPECT_EQ(LiveNodes(), 5);                                            // the unchosen sibling stays

    // 1.1 has one child (text A): drawn, never chosen.
    TapChild(1);
    EXPECT_EQ(game->referenceTree->Value().sprite, game->gameSprites[3]);
    ASSERT_EQ(Current()->children.size(), 1u);
    // Having no children is not what bars this node, since the root's first child has none either
    // and can be chosen. This one has no sibling to choose between.
    TapChild(0);
    EXPECT_EQ(game->referenceTree->Value().sprite, game->gameSprites[3]);
    // Five nodes from before plus the single child just drawn.
    EXPECT_EQ(LiveNodes(), 6);

    // A bad index asks nothing of the tree.
    game->SelectChild(5);
    EXPECT_TRUE(h.LogContains("no child 5 to choose"));
    EXPECT_EQ(game->referenceTree->Value().sprite, game->gameSprites[3]);
}

TEST_F(DecisionTree, ALeafAcceptsNoFurtherChoiceAndTheResetRoutineStopsTheNarrationAndRebuilds) {
    TapChild(0);
    EXPECT_EQ(game->referenceTree->Value().sprite, game->gameSprites[1]);
    EXPECT_TRUE(Current()->children.empty());
    // That sibling is still drawn here, so the tap does land on a node and must be turned down by
    // the game.
    TapAt({2.5f, -0.5f, 0}); // the sibling: not a child of the current node
    EXPECT_EQ(game->referenceTree->Value().sprite, game->gameSprites[1]);
    EXPECT_TRUE(Playing(1));

    game->StartResetCoroutine();
    // The reset waits before it acts: at 0.5 s the leaf's narration still runs, and by 1.1 s in
    // all the tree is back at its root.
    h.StepSeconds(0.5);
    EXPECT_TRUE(Playing(1));
    h.StepSeconds(0.6);
    EXPECT_FALSE(Playing(1));
    EXPECT_TRUE(Playing(0));
    EXPECT_EQ(game->referenceTree->Value().sprite, game->gameSprites[0]);
    // A root and two children again. Had the old nodes stayed in the holder, there would be six.
    EXPECT_EQ(LiveNodes(), 3);
    EXPECT_EQ(Current()->GetSpriteName(), "S0");
}

TEST_F(DecisionTree, ZoomsFollowTheCurrentNodeAndItsChildren) {
    h.StepSeconds(2.1);
    game->ZoomToFirstChild();
    // The zoom takes time, so the camera is checked only after 2.1 s, when it must have arrived.
    h.StepSeconds(2.1);
    auto c0 = Current()->children[0]->transform().position();
    // The child keeps floating during and after the zoom, so the camera can match its position
    // only loosely. The size and depth do not float and are checked closely.
    EXPECT_NEAR(cam->transform().position().x, c0.x, 0.6f);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 3);
    EXPECT_FLOAT_EQ(cam->transform().position().z, -10);

    game->ZoomWithChildren();
    h.StepSeconds(2.1);
    auto p = Current()->transform().position();
    EXPECT_NEAR(cam->transform().position().y, p.y - 1.5f, 0.6f);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 5);

    // Selection squeezes the child and springs it back.
    auto* c = Current()->children[1].get();
    // The second child is index 1. It shrinks to about 0.7 by half a second and is back at full
    // size 2.1 s later.
    game->AnimateSecondChild();
    h.StepSeconds(0.5);
    EXPECT_NEAR(c->transform().localScale.x, 0.7f, 0.02f);
    h.StepSeconds(2.1);
    EXPECT_NEAR(c->transform().localScale.x, 1, 1e-4f);
    game->AnimateChild(7); // no such child: nothing
}

TEST_F(DecisionTree, NodesFloatNearWhereTheyWerePutAndLinesFollowThem) {
    auto* c = Current()->children[1].get();
    engine::Vector3 home = c->originalPos;
    bool moved = false;
    // Forty samples over 20 s. The limit is 0.5 on each axis, with a hair more for rounding.
    for (int i = 0; i < 40; ++i) {
        h.StepSeconds(0.5);
        auto p = c->transform().position();
        EXPECT_LE(std::fabs(p.x - home.x), 0.5001f);
        EXPECT_LE(std::fabs(p.y - home.y), 0.5001f);
        // Without this, a node that never moved would pass the limits too.
        moved = moved || p != home;
    }
    EXPECT_TRUE(moved);

    UITreeNodeLine* line = nullptr;
    // Nodes and lines lie mixed in the holder, so the right line is found by the child it points
    // to.
    for (int i = 0; i < holder->childCount(); ++i)
        if (auto* l = holder->GetChild(i)->GetComponent<UITreeNodeLine>();
            l && l->child.get() == c->gameObject())
            line = l;
    ASSERT_TRUE(line);
    // Held still, the line catches up within a frame.
    engine::Tween::Kill(c->gameObject());
    // The line hangs on both ends, so the parent has to stop as well as the child.
    engine::Tween::Kill(Current()->gameObject());
    h.StepFrames(1);
    auto a = Current()->transform().position(), b = c->transform().position();
    auto d = b - a;
    auto mid = line->transform().position();
    EXPECT_NEAR(mid.x, a.x + d.x / 2, 1e-3f);
    EXPECT_NEAR(mid.y, a.y + d.y / 2, 1e-3f);
    // The line is stretched to a quarter of the distance, so ends 4 units apart give a scale of 1.
    EXPECT_NEAR(line->transform().localScale.y, d.Magnitude() * 0.25f, 1e-3f);
    auto up = line->transform().rotation() * engine::Vector3{0, 1, 0};
    // The cross product is zero for the same and for the opposite direction alike, which is why
    // the dot product is checked next.
    EXPECT_NEAR((up.x * d.y - up.y * d.x) / d.Magnitude(), 0, 1e-4f); // parallel
    EXPECT_GT(up.x * d.x + up.y * d.y, 0);                            // same way
}

// Counts the start messages of a narration's clip.
struct PlayCounter : engine::Component {
    int plays = 0;
    void Count() { ++plays; }
    static void Register(engine::TypeBuilder<PlayCounter>& t) {
        t.Base<engine::Component>();
        t.Message("Count", &PlayCounter::Count);
    }
};
TOVRA_REGISTER_TYPE(PlayCounter, "Test.DecisionTree.PlayCounter");

// Puts a short clip that reports its start in front of the long pause, so the tests can count how
// often a narration really began to speak.
struct DecisionTreeCounted : DecisionTree {
    PlayCounter* counter = nullptr;
    void Configure() override {
        counter = h.Create("Counter")->AddComponent<PlayCounter>();
        for (int i : {0, 2}) {
            auto& clips = narrations[static_cast<std::size_t>(i)]->audioClips;
            // Inserted first, so the 100 s pause follows it and the narration keeps running after
            // the count.
            clips.insert(clips.begin(), EnhancedAudioClip{});
            clips[0].startPause = 0.1f;
            Message m;
            m.target = counter->gameObject();
            // With None the message only calls Count and leaves the counter object's active state
            // alone.
            m.activation = EActivation::None;
            m.message = "Count";
            clips[0].playbackStartMessages.push_back(m);
        }
    }
};

TEST_F(DecisionTreeCounted,
       ANarrationActivatedForItsNodePlaysOnceAndAStoppedOneBeforeItsFirstFrameStaysSilent) {
    h.StepSeconds(0.5);
    EXPECT_EQ(counter->plays, 1);
    TapChild(1);
    h.StepSeconds(0.5);
    EXPECT_EQ(counter->plays, 2);

    // Back to the root: its narration, already started once, plays again through Play.
    game->Reset();
    h.StepSeconds(0.5);
    EXPECT_EQ(counter->plays, 3);
    EXPECT_FALSE(Playing(2));

    // Chosen and reset within one frame: the child's narration never gets to speak.
    game->SelectChild(0);
    // No frame passes between the two calls, so the child's narration is switched on and off
    // before its routine can run. The fourth play is the root's narration, started again by the
    // reset.
    game->Reset();
    h.StepSeconds(0.5);
    EXPECT_FALSE(narrations[1]->gameObject()->activeSelf());
    EXPECT_FALSE(Playing(1));
    EXPECT_EQ(counter->plays, 4);
}

TEST(DecisionTreePanel, EndgamePanelStartsHiddenPopsUpWithItsTextAndShrinksAway) {
    engine::testing::Harness h;
    auto* obj = h.Create("Panel");
    obj->AddComponent<engine::CanvasGroup>()->alpha = 0;
    auto* label = h.Create("Label", obj)->AddComponent<engine::Text>();
    auto* panel = obj->AddComponent<EndgamePanel>();
    panel->textLabel = label;
    h.StepFrames(1);
    // The panel hides itself by scale in its first frame, whatever scale the scene gave it.
    EXPECT_EQ(obj->transform().localScale, (engine::Vector3{0, 0, 0}));
    panel->ShowPanel(Game::TEXT_A);
    // Popping up and shrinking away are both animated, and 0.6 s is enough for either to finish.
    h.StepSeconds(0.6);
    EXPECT_NEAR(obj->transform().localScale.x, 1, 1e-4f);
    EXPECT_EQ(obj->GetComponent<engine::CanvasGroup>()->alpha, 1);
    EXPECT_EQ(label->text, Game::TEXT_A);
    panel->HidePanel();
    h.StepSeconds(0.6);
    EXPECT_NEAR(obj->transform().localScale.x, 0, 1e-4f);
}

} // namespace
