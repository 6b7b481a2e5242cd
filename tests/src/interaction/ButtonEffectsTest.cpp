#include "InteractionFixture.h"

#include "interaction/ButtonEffects.h"
#include "interaction/Hints.h"

#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"

#include <cmath>

using namespace Test::Interaction;
using engine::Color;
using engine::Vector3;

namespace {

class ButtonEffects : public InteractionTest {
protected:
    engine::Vector2 At(const std::string& path) const { return Centre(Find(path)); }
    static bool Near(Vector3 a, Vector3 b, float eps = 1e-4f) {
        return std::abs(a.x - b.x) < eps && std::abs(a.y - b.y) < eps && std::abs(a.z - b.z) < eps;
    }
};

const char* kPressEffects =
    R"({"type": "engine.ui.Image"}, {"type": "engine.ui.Button", "settings": {"transition": "None", "interactable": %s}},
    {"type": "ButtonColor", "settings": {"targetGraphic": {"object": "button"},
        "colorBlock": {"normalColor": [1, 1, 1, 1], "pressedColor": [0, 0, 0, 1], "fadeDuration": 0.25}}},
    {"type": "ButtonEffectScale"},
    {"type": "ButtonSound", "settings": {"delay": 0.1, "volume": 0.5}})";

} // namespace

// The colour, scale and sound of a press: the colour fades linearly to the pressed one over the
// block's fade, the scale eases to `to` over its duration, the clip plays after its delay, and the
// release brings colour and scale back. A button that is not interactable does none of it.
TEST_F(ButtonEffects, APressFadesScalesAndSoundsOnlyWhenTheButtonIsInteractable) {
    for (bool interactable : {true, false}) {
        SCOPED_TRACE(interactable ? "interactable" : "not interactable");
        char components[1024];
        std::snprintf(components, sizeof components, kPressEffects, interactable ? "true" : "false");
        Load(Element("Button", 640, 400, 200, 100, components, "", "button"));
        auto* button = Find("Button");
        auto* image = button->GetComponent<engine::Image>();
        auto* sound = button->GetComponent<ButtonSound>();
        sound->audioClip = Source(1.0)->audioClips[0];

        Down(At("Button"));
        // Press frame: the fades start from where things are.
        h.StepSeconds(0.125);
        if (!interactable) {
            EXPECT_EQ(image->color, Color(1, 1, 1, 1));
            EXPECT_EQ(button->transform().localScale, Vector3(1, 1, 1));
            EXPECT_FALSE(sound->cachedAudio()->isPlaying());
            continue;
        }
        // Halfway through the colour fade, all through the scale.
        EXPECT_NEAR(image->color.r, 0.5f, 0.05f);
        EXPECT_EQ(button->transform().localScale, Vector3(1.125f, 1.125f, 1.125f));
        EXPECT_TRUE(sound->cachedAudio()->isPlaying());
        EXPECT_EQ(sound->cachedAudio()->volume(), 0.5f);
        h.StepSeconds(0.2);
        EXPECT_EQ(image->color, Color(0, 0, 0, 1));

        engine::Input::InjectPointer(At("Button"), false);
        h.StepFrames(1);
        // Eased: after a quarter of the time the scale has gone less than a quarter of the way.
        h.StepSeconds(0.125 / 4);
        const float s = button->transform().localScale.x;
        EXPECT_GT(s, 1.125f - 0.125f * 0.25f);
        EXPECT_LT(s, 1.125f);
        h.StepSeconds(0.3);
        EXPECT_EQ(image->color, Color(1, 1, 1, 1));
        EXPECT_EQ(button->transform().localScale, Vector3(1, 1, 1));
    }
}

// A toggle's colour follows its value from the start: pressed colour while on, normal while off.
TEST_F(ButtonEffects, ToggleColorFollowsTheToggle) {
    Load(Element(
        "Toggle", 640, 400, 100, 100,
        R"({"type": "engine.ui.Image"}, {"type": "engine.ui.Toggle", "settings": {"transition": "None", "isOn": true}},
                    {"type": "ToggleColor", "settings": {"targetGraphic": {"object": "toggle"},
                        "colorBlock": {"normalColor": [1, 1, 1, 1], "pressedColor": [0, 1, 0, 1], "fadeDuration": 0}}})",
        "", "toggle"));
    auto* image = Get<engine::Image>("Toggle");
    EXPECT_EQ(image->color, Color(0, 1, 0, 1));
    Down(At("Toggle"));
    Up(At("Toggle")); // the click turns it off
    EXPECT_FALSE(Get<engine::Toggle>("Toggle")->isOn());
    EXPECT_EQ(image->color, Color(1, 1, 1, 1));
}

// A card turns half a turn on the press; its back face (the first child) shows from 0.5 s on.
TEST_F(ButtonEffects, AFlipShowsTheBackFaceHalfwayThroughTheTurn) {
    Load(Element("Card", 640, 400, 100, 150,
                 R"({"type": "engine.ui.Image"}, {"type": "Tovra.Framework.ButtonEffectFlip"})",
                 Element("Back", 50, 75, 100, 150,
                         R"({"type": "engine.ui.Image", "settings": {"raycastTarget": false}})")));
    h.StepFrames(1);
    auto* back = Find("Card/Back");
    EXPECT_FALSE(back->activeSelf());
    Down(At("Card"));
    h.StepFrames(29);
    EXPECT_FALSE(back->activeSelf());
    h.StepFrames(1);
    EXPECT_TRUE(back->activeSelf());
    h.StepSeconds(0.6);
    EXPECT_TRUE(Near(Find("Card")->transform().localEulerAngles(), {0, 180, 0}, 0.01f));
}

// Re-parenting on the press keeps the element where it is on screen only when asked to, and
// always at its natural size.
TEST_F(ButtonEffects, SetParentKeepsTheWorldPositionOnlyWhenAsked) {
    for (bool preserve : {true, false}) {
        SCOPED_TRACE(preserve ? "keeping the world position" : "keeping the local position");
        Load(
            Element("Tray", 200, 200, 300, 300, "", "", "tray") + "," +
            Element(
                "Chip", 640, 400, 80, 80,
                std::string(
                    R"({"type": "engine.ui.Image"}, {"type": "Tovra.Framework.ButtonEffectSetParent", "settings": {"newParent": {"object": "tray"}, "preserveWorldPosition": )") +
                    (preserve ? "true" : "false") + "}}"));
        auto* chip = Find("Chip");
        chip->transform().localScale = {2, 2, 1};
        const Vector3 world = chip->transform().position();
        const engine::Vector2 anchored = chip->rectTransform()->anchoredPosition;
        Down(At("Chip"));
        EXPECT_EQ(chip->parent()->name, "Tray");
        EXPECT_EQ(chip->transform().localScale, Vector3(1, 1, 1));
        if (preserve)
            EXPECT_TRUE(Near(chip->transform().position(), world, 0.01f));
        else
            EXPECT_EQ(chip->rectTransform()->anchoredPosition, anchored);
        Up(At("Chip"));
    }
}

// A press tells the hint on the same object to switch off; a press with no hint to tell is an
// error in the log and nothing else.
TEST_F(ButtonEffects, DisableRaycastTargetOnPressReachesTheHintOrIsLogged) {
    Load(Element("Hinted", 400, 400, 100, 100,
                 R"({"type": "engine.ui.Image"}, {"type": "Tovra.Framework.ButtonEffectDisableRaycastTarget"},
                    {"type": "TovraEngine.RaycastTargetScaleHint"}, {"type": "Tovra.Framework.ButtonEffectSound"})") +
         "," +
         Element(
             "Bare", 900, 400, 100, 100,
             R"({"type": "engine.ui.Image"}, {"type": "Tovra.Framework.ButtonEffectDisableRaycastTarget"})"));
    auto* sound = Get<Tovra::Framework::ButtonEffectSound>("Hinted");
    sound->audioClipSource = Source(0.5);
    h.StepSeconds(0.2); // clip sources throttle starts from the game's start
    Down(At("Hinted"));
    EXPECT_TRUE(sound->cachedAudio()->isPlaying());
    Up(At("Hinted"));
    h.StepSeconds(0.6);
    EXPECT_FALSE(Get<engine::Image>("Hinted")->raycastTarget);

    engine::Log::ClearCapture();
    Down(At("Bare"));
    EXPECT_TRUE(engine::Log::Contains("DisableRaycastTarget", engine::LogLevel::Error));
    EXPECT_TRUE(Get<engine::Image>("Bare")->raycastTarget);
}
