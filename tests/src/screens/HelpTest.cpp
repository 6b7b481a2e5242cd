#include "screens/Help.h"
#include "screens/Hand.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/device/Input.h"
#include "engine/render/Sprite.h"
#include "engine/testing/Harness.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::Vector3;

namespace {

// A canvas with two places, A on the left and B on the right, and a help whose hand is the
// content's own hand template.
std::string SceneWith(const std::string& instructions) {
    return R"({"objects": [{"name": "Canvas", "rect": {}, "components": [{"type": "engine.ui.Canvas"}],
      "children": [
        {"id": "a", "name": "A", "rect": {"anchoredPosition": [-300, 100], "sizeDelta": [80, 80]}},
        {"id": "b", "name": "B", "rect": {"anchoredPosition": [300, -100], "sizeDelta": [80, 80]}},
        {"name": "Help", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         "components": [{"type": "engine.ui.CanvasGroup"},
           {"type": "Help", "settings": {"handRef": {"template": "templates/help/Hand.json"},
              "audioClip": {"audioClipSource": {"asset": "resources/Narracion_TocaContinuar.json"}},
              "instructionList": [)" +
           instructions + R"(]}}]}]}]})";
}

const char* kMoveDragReset = R"(
    {"instructionType": 0, "moveTargetRef": {"object": "a"}, "moveTime": 0.5, "clicks": 3},
    {"instructionType": 2, "startTargetRef": {"object": "b"}, "endTargetRef": {"object": "a"},
     "moveToStartTime": 0.5, "delayBetweenMoves": 0.3, "moveToEndTime": 0.5,
     "draggedSprite": {"asset": "images/help/coin.png"}, "useFixedSpritePosition": true},
    {"instructionType": 3, "fadeTime": 0.25})";

struct HelpTest : ::testing::Test {
    void SetUp() override {
        // The app loop starts each frame's input; a tap asked for lands in the next frame.
        h.world().AddHook(engine::World::Phase::Input, [this] {
            engine::Input::BeginFrame(h.world().clock().frameCount);
            if (tapNext) {
                engine::Input::InjectPointer({20, 20}, true);
                tapNext = false;
            }
        });
    }
    void TearDown() override { engine::Time::SetTimeScale(1); }
    void Load(const std::string& instructions) {
        ASSERT_TRUE(h.LoadSceneText(SceneWith(instructions)));
        help = h.Find("Canvas/Help")->GetComponent<Help>();
        ASSERT_TRUE(help && help->GetHand());
        hand = help->GetHand()->GetComponent<Hand>();
        ASSERT_TRUE(hand);
        h.StepFrames(1);
    }
    void Tap() {
        engine::Input::InjectPointer({20, 20}, false);
        tapNext = true;
        h.StepFrames(1);
    }
    Vector3 HandAt() const { return help->GetHand()->transform().position(); }
    Vector3 At(const std::string& path) const { return h.Find(path)->transform().position(); }
    static bool Near(Vector3 a, Vector3 b) {
        return std::fabs(a.x - b.x) < 0.5f && std::fabs(a.y - b.y) < 0.5f;
    }
    float PictureAlpha() const { return hand->handImage->color.a; }
    int Rings() const {
        int n = 0;
        for (auto& c : help->gameObject()->children())
            n += c->IsAlive() && c->name == "TapRing(Clone)";
        return n;
    }
    double Now() { return h.world().clock().unscaledTime; }
    // Steps until the condition holds; the real time it took.
    double Until(const std::function<bool()>& condition, double timeout = 5) {
        double start = Now();
        EXPECT_TRUE(h.StepUntil(condition, timeout));
        return Now() - start;
    }

    engine::testing::Harness h;
    Help* help = nullptr;
    Hand* hand = nullptr;
    bool tapNext = false;
};

} // namespace

TEST_F(HelpTest, IsIdleAndInvisibleUntilStarted) {
    Load(kMoveDragReset);
    auto* group = help->GetComponent<engine::CanvasGroup>();
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_FALSE(group->interactable);
    engine::SceneObject* handObj = help->GetHand();
    EXPECT_EQ(handObj->parent(), help->gameObject());
    EXPECT_EQ(handObj->transform().localScale, (Vector3{1.3f, 1.3f, 1}));
    EXPECT_TRUE(Near(HandAt(), help->transform().position()));
    EXPECT_FLOAT_EQ(PictureAlpha(), 0);
    EXPECT_FALSE(hand->draggedImage->enabled());
    EXPECT_EQ(help->fadeIn.instructionType, HelpInstructionBase::EInstructionType::FADE);
    EXPECT_TRUE(help->fadeIn.fadeIn);
    EXPECT_FALSE(help->fadeOut.fadeIn);
    EXPECT_FLOAT_EQ(help->fadeOut.fadeTime, 1);
    EXPECT_FALSE(help->IsRunning());
}

// The whole loop with the game frozen: fade in, move and tap three times, drag, reset, fade out,
// and again from the start.
TEST_F(HelpTest, PlaysItsInstructionsInOrderOnRealTimeAndLoops) {
    Load(kMoveDragReset);
    hand->multiClickDelay = 0.2f;
    engine::Time::SetTimeScale(0);
    const Vector3 home = HandAt();
    help->StartHelpSequence();
    EXPECT_FLOAT_EQ(help->GetComponent<engine::CanvasGroup>()->alpha, 1);

    double fadeIn = Until([&] { return PictureAlpha() >= 1; });
    EXPECT_NEAR(fadeIn, 1.0, 0.05);
    EXPECT_TRUE(Near(HandAt(), home)); // no move while fading in

    double travel = Until([&] { return Near(HandAt(), At("Canvas/A")); });
    EXPECT_NEAR(travel, 0.5, 0.06);
    // Three taps from the moment of arrival, 0.2 s apart: rings made at once, growing in turn.
    h.StepFrames(1);
    ASSERT_EQ(Rings(), 3);
    const double arrived = Now();
    h.StepSeconds(0.1);
    auto* first = help->gameObject()->GetChild(help->gameObject()->childCount() - 3);
    auto* second = help->gameObject()->GetChild(help->gameObject()->childCount() - 2);
    EXPECT_GT(first->transform().localScale.x, 0);
    EXPECT_FLOAT_EQ(second->transform().localScale.x, 0);
    EXPECT_EQ(hand->handImage->sprite, hand->fingerDownSprite); // the first press, 0.1 s long
    h.StepSeconds(0.05);
    EXPECT_EQ(hand->handImage->sprite, hand->fingerUpSprite);

    // The move ends as the last tap begins (0.4 s after arrival); the drag then heads for B.
    double leaves = Until([&] { return !Near(HandAt(), At("Canvas/A")); });
    EXPECT_NEAR(Now() - arrived, 0.4, 0.06);
    (void)leaves;
    Until([&] { return Near(HandAt(), At("Canvas/B")); });
    h.StepFrames(2);
    engine::Image* carried = hand->draggedImage.get();
    EXPECT_TRUE(carried->enabled());
    EXPECT_EQ(hand->handImage->sprite, hand->fingerDownSprite);
    // A fixed picture stays at the drag's start, behind the rest, while the hand goes on.
    EXPECT_EQ(carried->gameObject()->parent(), help->gameObject());
    EXPECT_EQ(carried->gameObject()->GetSiblingIndex(), 0);
    EXPECT_EQ(carried->color, engine::Color(0.9f, 0.9f, 0.9f, 1));
    Until([&] { return !Near(HandAt(), At("Canvas/B")); });
    EXPECT_TRUE(Near(carried->gameObject()->transform().position(), At("Canvas/B")));
    Until([&] { return Near(HandAt(), At("Canvas/A")); });
    h.StepFrames(2);
    EXPECT_FALSE(carried->enabled());
    EXPECT_EQ(carried->gameObject()->parent(), help->GetHand());
    EXPECT_EQ(hand->handImage->sprite, hand->fingerUpSprite);

    // Reset: out, home, in again.
    double out = Until([&] { return PictureAlpha() <= 0; });
    EXPECT_NEAR(out, 0.25, 0.06);
    h.StepFrames(2);
    EXPECT_TRUE(Near(HandAt(), home));
    Until([&] { return PictureAlpha() >= 1; });
    // The closing fade-out, then the loop begins again: transparent and fading in at home.
    Until([&] { return PictureAlpha() <= 0; });
    h.StepSeconds(0.5);
    EXPECT_TRUE(help->IsRunning());
    EXPECT_GT(PictureAlpha(), 0);
    EXPECT_LT(PictureAlpha(), 1);
    EXPECT_TRUE(Near(HandAt(), home));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0);
}

TEST_F(HelpTest, ATapDuringAnInstructionClosesTheHelpAtOnce) {
    Load(kMoveDragReset);
    int stops = 0;
    help->stopDelegate = [&] {
        ++stops;
        engine::Time::SetTimeScale(1);
        help->StopAudio();
    };
    engine::Time::SetTimeScale(0);
    help->StartHelpSequence();
    help->PlayAduio();
    const Vector3 home = HandAt();
    Until([&] { return PictureAlpha() >= 1; });
    auto* narration = help->cachedAudio();
    EXPECT_TRUE(narration->isPlaying()); // on real time, heard over the paused listener
    EXPECT_TRUE(narration->ignoreListenerPause());
    h.StepSeconds(0.25); // on the way to A
    ASSERT_FALSE(Near(HandAt(), home));
    Tap();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(help->IsRunning());
    EXPECT_FLOAT_EQ(help->GetComponent<engine::CanvasGroup>()->alpha, 0);
    EXPECT_FLOAT_EQ(PictureAlpha(), 0);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(narration->isPlaying());
    h.StepSeconds(0.5); // the move was killed where it stood, and the hand stays home
    EXPECT_TRUE(Near(HandAt(), home));
    Tap();
    EXPECT_EQ(stops, 1); // closed help no longer listens
}

TEST_F(HelpTest, AnEmptyHelpShowsNothingButStillClosesOnTheNextTap) {
    Load("");
    int stops = 0;
    help->stopDelegate = [&] { ++stops; };
    help->StartHelpSequence();
    h.StepSeconds(2);
    EXPECT_FLOAT_EQ(PictureAlpha(), 0);
    EXPECT_TRUE(Near(HandAt(), help->transform().position()));
    Tap();
    EXPECT_EQ(stops, 1);
}

TEST_F(HelpTest, MoveWithoutClicksEndsOnArrivalAndDelaysRunWhileFrozen) {
    Load(R"({"instructionType": 0, "moveTargetRef": {"object": "a"}, "moveTime": 0.3, "delay": 0.5},
            {"instructionType": 0, "moveTargetRef": {"object": "b"}, "moveTime": 0.3})");
    engine::Time::SetTimeScale(0);
    help->StartHelpSequence();
    Until([&] { return PictureAlpha() >= 1; });
    double toA = Until([&] { return Near(HandAt(), At("Canvas/A")); });
    EXPECT_NEAR(toA, 0.8, 0.06); // its delay, then the move
    EXPECT_EQ(Rings(), 0);
    double toB = Until([&] { return Near(HandAt(), At("Canvas/B")); });
    EXPECT_NEAR(toB, 0.3, 0.06);
}

TEST_F(HelpTest, ResetOfATransparentHandGoesHomeWithoutWaitingForAFade) {
    Load(R"({"instructionType": 1, "fadeIn": false, "fadeTime": 0.2},
            {"instructionType": 3, "fadeTime": 0.4})");
    help->StartHelpSequence();
    Until([&] { return PictureAlpha() >= 1; });
    Until([&] { return PictureAlpha() <= 0; }); // the authored fade-out
    double in = Until([&] { return PictureAlpha() >= 1; });
    EXPECT_NEAR(in, 0.4, 0.06); // straight into the fade-in
}

TEST(HandTest, CarriedPictureTravelsWithTheHandUnlessFixed) {
    engine::testing::Harness h;
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [{"name": "Canvas", "rect": {},
        "components": [{"type": "engine.ui.Canvas"}],
        "children": [{"template": "templates/help/Hand.json", "name": "Hand"}]}]})"));
    h.StepFrames(1);
    auto* hand = h.Find("Canvas/Hand")->GetComponent<Hand>();
    ASSERT_TRUE(hand);
    auto coin = engine::Resources::LoadPath<engine::Sprite>("images/help/coin.png");
    ASSERT_TRUE(coin);
    hand->ActivateDraggedImage(nullptr, false, {}, false, {});
    EXPECT_FALSE(hand->draggedImage->enabled()); // no picture, nothing to carry
    hand->ActivateDraggedImage(coin, true, {40, 30}, false, {});
    EXPECT_TRUE(hand->draggedImage->enabled());
    EXPECT_EQ(hand->draggedImage->gameObject()->rectTransform()->sizeDelta, (engine::Vector2{40, 30}));
    EXPECT_EQ(hand->draggedImage->gameObject()->parent(), hand->gameObject());
    hand->DeactivateDraggedImage();
    EXPECT_FALSE(hand->draggedImage->enabled());
    EXPECT_EQ(hand->draggedImage->color, engine::Color(1, 1, 1, 0.588f));
    hand->ActivateDraggedImage(coin, false, {}, true, {10, 20});
    EXPECT_EQ(hand->draggedImage->gameObject()->rectTransform()->sizeDelta, (engine::Vector2{100, 100}));
    EXPECT_EQ(hand->draggedImage->gameObject()->parent(), hand->gameObject()->parent());
    Vector3 offset = hand->draggedImage->gameObject()->transform().position() - hand->transform().position();
    EXPECT_NEAR(offset.x, 10, 0.01f);
    EXPECT_NEAR(offset.y, 20, 0.01f);
    // Closing a help in the middle of such a drag gives the picture back to the hand.
    hand->Restart();
    EXPECT_FALSE(hand->draggedImage->enabled());
    EXPECT_EQ(hand->draggedImage->gameObject()->parent(), hand->gameObject());
    EXPECT_EQ(hand->draggedImage->gameObject()->transform().localPosition, (Vector3{0, 0, 0}));
}
