#include "InteractionFixture.h"

#include "interaction/DragEffects.h"
#include "interaction/DraggeableItem.h"
#include "interaction/DropEffects.h"
#include "interaction/DropTarget.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Messages.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <algorithm>

using namespace Test::Interaction;
using engine::Vector2;

namespace {

// A start message to the probe, as scenes write it.
std::string CueJson(const char* message) {
    return std::string(
               R"({"playbackStartMessages": [{"target": {"object": "probe"}, "activation": "None", "message": ")") +
           message + "\"}]}";
}

std::string ProbeJson() {
    return Element("Probe", 1200, 50, 10, 10, R"({"type": "Test.Interaction.Probe"})", "", "probe");
}

// A coin at the canvas point with the given DraggeableItem settings and extra components.
std::string Coin(const std::string& name, float x, const std::string& itemSettings = "{}",
                 const std::string& extra = "") {
    std::string components = R"({"type": "engine.ui.Image"}, {"type": "engine.ui.CanvasGroup"},
        {"type": "DraggeableItem", "settings": )" +
                             itemSettings + "}";
    if (!extra.empty()) components += ", " + extra;
    return Element(name, x, 700, 80, 80, components);
}

std::string Target(const std::string& name, const std::string& id, float x, const std::string& settings,
                   const std::string& extra = "", const std::string& children = "") {
    std::string components =
        R"({"type": "engine.ui.Image"}, {"type": "DropTarget", "settings": )" + settings + "}";
    if (!extra.empty()) components += ", " + extra;
    return Element(name, x, 300, 200, 200, components, children, id);
}

class DragAndDrop : public InteractionTest {
protected:
    int Count(const std::string& what) const {
        return static_cast<int>(std::count(Heard().begin(), Heard().end(), what));
    }
    bool BlocksHits(const std::string& coin) const { return Get<engine::CanvasGroup>(coin)->blocksRaycasts; }
};

} // namespace

// A target of capacity 1 takes the first coin that has no target of its own and hides it; the hidden
// coin still counts as a child, so the second is refused and goes home. The hidden coin gets no end
// of its drag, so its end sound is not cued; the refused one's is.
TEST_F(DragAndDrop, ATargetOfCapacityOneTakesOneFreeCoinAndSendsTheNextHome) {
    for (bool capacityClip : {false, true}) {
        SCOPED_TRACE(capacityClip ? "with a capacity clip" : "without a capacity clip");
        Probe::Heard().clear();
        Load(ProbeJson() + "," + Target("Bank", "bank", 400, R"({"audioClips": [)" + CueJson("A") + "]}") +
             "," + Coin("Coin1", 150) + "," + Coin("Coin2", 300));
        auto* bank = Get<DropTarget>("Bank");
        if (capacityClip) {
            bank->maxObjectDroppedCountReachedSFX = Cue("Probe", "B");
            bank->maxObjectDroppedCountReachedSFX.audioClipSource = Source(0.1);
        }
        for (auto* coin : {"Coin1", "Coin2"})
            Get<DraggeableItem>(coin)->dragEndSFX = Cue("Probe", "C");
        auto* coin1 = Find("Coin1");
        auto* coin2 = Find("Coin2");
        const auto home2 = coin2->transform().position();

        Drag("Coin1", "Bank");
        h.StepFrames(3);
        EXPECT_EQ(coin1->parent(), bank->gameObject());
        EXPECT_FALSE(coin1->activeSelf());
        EXPECT_EQ(bank->dropIndex(), 1);
        EXPECT_EQ(Count("Probe:A"), capacityClip ? 0 : 1);
        EXPECT_EQ(Count("Probe:B"), capacityClip ? 1 : 0);
        EXPECT_EQ(Count("Probe:C"), 0);

        Drag("Coin2", "Bank");
        h.StepFrames(3);
        EXPECT_EQ(coin2->parent(), Find(""));
        EXPECT_TRUE(coin2->activeSelf());
        EXPECT_EQ(coin2->transform().position(), home2);
        EXPECT_TRUE(BlocksHits("Coin2"));
        EXPECT_EQ(bank->dropIndex(), 1);
        EXPECT_EQ(Count("Probe:A") + Count("Probe:B"), 1);
        EXPECT_EQ(Count("Probe:C"), 1);
    }
}

// While dragged, the coin follows the pointer and lets hits through; let go over nothing, it goes
// home and takes hits again. Its drag effects: the begin and drag messages go out, the end message
// waits for a drop somewhere, and the end sound likewise.
TEST_F(DragAndDrop, ACoinLetGoOverNothingGoesHomeAndItsEffectsWaitForARealDrop) {
    const std::string effects =
        R"({"type": "DragEffectMessage", "settings": {
              "dragBeginMessage": {"target": {"object": "probe"}, "message": "A"},
              "dragMessage": {"target": {"object": "probe"}, "message": "B"},
              "dragEndMessage": {"target": {"object": "probe"}, "message": "C"},
              "sendEndMessageOnlyIfDifferentParent": true}},
           {"type": "DragEffectSound", "settings": {"playOnlyIfDifferentParent": true}})";
    Load(ProbeJson() + "," + Target("Bank", "bank", 400, "{}") + "," + Coin("Coin1", 150, "{}", effects));
    auto* coin = Find("Coin1");
    auto* sound = coin->GetComponent<DragEffectSound>();
    // The item's own cues would take the same audio source: off here.
    coin->GetComponent<DraggeableItem>()->dragBeginSFX.enabled = false;
    coin->GetComponent<DraggeableItem>()->dragEndSFX.enabled = false;
    sound->dragBeginAudioClip = Source(0.5, "begin")->audioClips[0];
    sound->dragEndAudioClip = Source(0.5, "end")->audioClips[0];
    const auto home = coin->transform().position();

    const Vector2 from = Centre(coin), nowhere{1100, 650};
    Down(from);
    for (int i = 1; i <= 4; ++i)
        Move(Vector2::Lerp(from, nowhere, i / 4.0f));
    EXPECT_EQ(Vector2(coin->transform().position()), nowhere);
    EXPECT_FALSE(BlocksHits("Coin1"));
    EXPECT_EQ(coin->GetSiblingIndex(), coin->parent()->childCount() - 1); // drawn over everything
    ASSERT_TRUE(sound->cachedAudio()->clip());
    EXPECT_EQ(sound->cachedAudio()->clip()->name, "begin");
    Up(nowhere);
    EXPECT_EQ(coin->transform().position(), home);
    EXPECT_TRUE(BlocksHits("Coin1"));
    EXPECT_EQ(Count("Probe:A"), 1);
    EXPECT_GE(Count("Probe:B"), 3);
    EXPECT_EQ(Count("Probe:C"), 0);
    EXPECT_EQ(sound->cachedAudio()->clip()->name, "begin");

    // Taken and hidden by the target: the target hands the effects their end of the drag, once.
    Drag("Coin1", "Bank");
    h.StepFrames(2);
    EXPECT_EQ(coin->parent()->name, "Bank");
    EXPECT_EQ(Count("Probe:C"), 1);
    EXPECT_EQ(sound->cachedAudio()->clip()->name, "end");
}

// Two coins that both belong to the bank: each drop replaces the clip of the coin before, so the
// narration is the bank's own clips plus the clip of the coin dropped last.
TEST_F(DragAndDrop, TheNarrationEndsWithTheClipOfTheRightCoinDroppedLast) {
    Load(ProbeJson() + "," + Target("Bank", "bank", 400, R"({"audioClips": [)" + CueJson("A") + "]}") + "," +
         Coin("Coin1", 150,
              R"({"dropTarget": {"object": "bank", "component": "DropTarget"},
                                "draggedSFX": )" +
                  CueJson("B") + "}") +
         "," +
         Coin("Coin2", 300, R"({"dropTarget": {"object": "bank"}, "draggedSFX": )" + CueJson("C") + "}"));
    auto* bank = Get<DropTarget>("Bank");
    auto* coin2 = Get<DraggeableItem>("Coin2");
    EXPECT_EQ(bank->draggedIndex(), 1);

    Drag("Coin1", "Bank");
    h.StepFrames(3);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Probe:A", "Probe:B"}));
    Probe::Heard().clear();
    Drag("Coin2", "Bank");
    h.StepFrames(3);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Probe:A", "Probe:C"}));
    ASSERT_EQ(bank->audioClips.size(), 2u);
    // The target plays a copy: the coin's own clip keeps its own run-time state.
    EXPECT_FALSE(bank->audioClips[1].IsSameClip(coin2->draggedSFX));
    EXPECT_TRUE(Find("Bank/Coin1"));
    EXPECT_TRUE(Find("Bank/Coin2"));
}

// A coin that belongs to the box, dropped on the bank. The bank may refuse it and send it on to
// the box, refuse it and send it home, or hand it over to the box; the box's drop effects run only
// when the box receives the drop itself.
TEST_F(DragAndDrop, ACoinOnTheWrongTargetIsRedirectedRefusedOrHandedOver) {
    struct Case {
        bool cancel, redirect;
        const char* landsOn;
        bool cancelSound, boxNarration, boxEffects;
    };
    const Case cases[] = {
        {true, true, "Box", true, true, false},
        {true, false, "Canvas", true, false, false},
        {false, false, "Box", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("cancel ") + (c.cancel ? "on" : "off") + ", redirect " +
                     (c.redirect ? "on" : "off"));
        Probe::Heard().clear();
        char bankSettings[160];
        std::snprintf(bankSettings, sizeof bankSettings,
                      R"({"cancelDropIfWrongDropTarget": %s, "redirectDropIfWrongDropTarget": %s})",
                      c.cancel ? "true" : "false", c.redirect ? "true" : "false");
        Load(
            ProbeJson() + "," + Target("Bank", "bank", 400, bankSettings) + "," +
            Target(
                "Box", "box", 900, R"({"audioClips": [)" + CueJson("A") + "]}",
                R"({"type": "DropEffectFade", "settings": {"startColor": [1, 0, 0, 1], "targetGraphic": {"object": "box"}}})") +
            "," + Coin("Coin1", 150, R"({"dropTarget": {"object": "box"}})"));
        Get<DropTarget>("Bank")->cancelDropSFX = Cue("Probe", "C");
        auto* coin = Find("Coin1");
        const auto home = coin->transform().position();

        Drag("Coin1", "Bank");
        const float boxGreen = Get<engine::Image>("Box")->color.g;
        h.StepFrames(3);
        EXPECT_EQ(coin->parent()->name, c.landsOn);
        if (std::string(c.landsOn) == "Canvas") {
            EXPECT_EQ(coin->transform().position(), home);
            EXPECT_TRUE(coin->activeSelf());
        } else {
            EXPECT_FALSE(coin->activeSelf());
            EXPECT_EQ(Get<DropTarget>("Box")->dropIndex(), 1);
        }
        EXPECT_EQ(Count("Probe:C"), c.cancelSound ? 1 : 0);
        EXPECT_EQ(Count("Probe:A"), c.boxNarration ? 1 : 0);
        if (c.boxEffects)
            EXPECT_LT(boxGreen, 0.5f); // set to red, fading from there
        else
            EXPECT_EQ(boxGreen, 1.0f);
        EXPECT_EQ(Get<DropTarget>("Bank")->dropIndex(), 0);
    }
}

// Three attachment points take the first three coins in order; the fourth goes to the target
// itself, beneath the points. Shown coins stay put and take no more hits.
TEST_F(DragAndDrop, AttachmentPointsAreUsedInOrderThenTheTargetItself) {
    const std::string points = Element("P0", 340, 300, 10, 10, "", "", "p0") + "," +
                               Element("P1", 400, 300, 10, 10, "", "", "p1") + "," +
                               Element("P2", 460, 300, 10, 10, "", "", "p2");
    Load(ProbeJson() + "," +
         Target("Bank", "bank", 400,
                R"({"maxDoppedObjectsCount": 0, "hideObjectOnDrop": false,
                    "dropTransforms": [{"object": "p0"}, {"object": "p1"}, {"object": "p2"}]})",
                "", points) +
         "," + Coin("Coin1", 100) + "," + Coin("Coin2", 250) + "," + Coin("Coin3", 400) + "," +
         Coin("Coin4", 550));
    for (auto* name : {"Coin1", "Coin2", "Coin3", "Coin4"})
        Drag(name, "Bank");
    EXPECT_EQ(Find("Bank/P0/Coin1")->parent()->name, "P0");
    EXPECT_TRUE(Find("Bank/P1/Coin2"));
    EXPECT_TRUE(Find("Bank/P2/Coin3"));
    auto* coin4 = Find("Bank/Coin4");
    ASSERT_TRUE(coin4);
    EXPECT_EQ(coin4->GetSiblingIndex(), 0);
    EXPECT_EQ(coin4->transform().localPosition, engine::Vector3(0, 0, 0));
    EXPECT_EQ(coin4->transform().localScale, engine::Vector3(1, 1, 1));
    EXPECT_TRUE(coin4->activeSelf());
    EXPECT_FALSE(coin4->GetComponent<engine::CanvasGroup>()->blocksRaycasts);
    EXPECT_EQ(Get<DropTarget>("Bank")->dropIndex(), 4);
}

// The end-of-drag effects act once the coin has landed somewhere, not on a drag that came to
// nothing.
TEST_F(DragAndDrop, EndOfDragEffectsActOnlyOnceTheCoinHasLanded) {
    Load(ProbeJson() + "," + Target("Bank", "bank", 400, R"({"hideObjectOnDrop": false})") + "," +
         Coin("Coin1", 150, "{}",
              R"({"type": "DragEndEffectDisableRaycastTarget"}, {"type": "Test.Interaction.Probe"},
                 {"type": "DragEndEffectAudioCueSequence", "settings": {"audioClips": [)" +
                  CueJson("B") + "]}}"));
    h.StepFrames(2);
    EXPECT_TRUE(Heard().empty()); // its first frame only readies the sequence
    Drag("Coin1", "Canvas/Probe");
    h.StepFrames(3);
    EXPECT_TRUE(Heard().empty());
    Drag("Coin1", "Bank");
    h.StepFrames(3);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Coin1:DisableRaycastTarget", "Probe:B"}));
}

// Drop effects act on every drop their object receives, a refused one included, and on the named
// message "OnDrop" even when it carries no pointer event; the target ignores such a message, and
// drops of anything that is not a draggeable item.
TEST_F(DragAndDrop, DropEffectsActOnEveryDropWhileTheTargetTakesOnlyItems) {
    Load(ProbeJson() + "," +
         Target("Bank", "bank", 400, R"({"maxDoppedObjectsCount": 1})",
                R"({"type": "DropEffectSetParent", "settings": {"targetTransform": {"object": "badge"},
                                                                "newParent": {"object": "bank"}}},
                   {"type": "DropEffectSound"})",
                Element("Full", 400, 300, 10, 10, "")) +
         "," + Element("Badge", 900, 300, 50, 50, "", "", "badge") + "," + Coin("Coin1", 150));
    auto* sound = Get<DropEffectSound>("Bank");
    sound->audioClipSource = Source(0.5);
    const auto badgeAt = Find("Badge")->transform().position();

    Drag("Coin1", "Bank"); // the bank is full: refused
    EXPECT_EQ(Find("Coin1")->parent()->name, "Canvas");
    auto* badge = Find("Bank/Badge");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->transform().position(), badgeAt);
    EXPECT_TRUE(sound->cachedAudio()->isPlaying());

    badge->SetParent(Find(""), true);
    engine::SendMessage(Find("Bank"), "OnDrop", engine::Receiver::Required);
    EXPECT_TRUE(Find("Bank/Badge"));

    // An event whose dragged object is no item, or none at all, changes nothing at the target.
    Get<DropTarget>("Bank")->maxDoppedObjectsCount = 0;
    engine::PointerEventData e;
    e.pointerDrag = Find("Probe");
    Get<DropTarget>("Bank")->HandleDrop(e);
    e.pointerDrag = nullptr;
    Get<DropTarget>("Bank")->HandleDrop(e);
    EXPECT_EQ(Find("Probe")->parent()->name, "Canvas");
    EXPECT_EQ(Get<DropTarget>("Bank")->dropIndex(), 0);
}

// An item authored without a canvas group would hide the target from the pointer while dragged
// over it: it gets one (with a warning), and its drop lands.
TEST_F(DragAndDrop, AnItemWithoutACanvasGroupGetsOneAndItsDropLands) {
    engine::Log::ClearCapture();
    Load(ProbeJson() + "," + Target("Bank", "bank", 400, "{}") + "," +
         Element("Coin1", 150, 700, 80, 80, R"({"type": "engine.ui.Image"}, {"type": "DraggeableItem"})"));
    EXPECT_TRUE(engine::Log::Contains("has no canvas group", engine::LogLevel::Warning));
    Drag("Coin1", "Bank");
    EXPECT_TRUE(Find("Bank/Coin1"));
}
