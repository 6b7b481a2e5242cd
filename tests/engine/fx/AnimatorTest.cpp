/*
 * Drives Animator components through boolean parameters and checks which state comes out. One test
 * loads a character from JSON and walks a table of parameter changes, comparing the state name,
 * the visible child and the sprite after each. The other builds its animator in code on an
 * inactive object, sets a parameter before activation, and then tries a name that is not in the
 * list.
 */
#include "engine/fx/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextureAsset.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// A character with the flags "Hit" and "Sick": each state shows one child, and "Sick" a picture.
const char* kCharacter = R"({"objects": [{"name": "Player", "components": [
    {"type": "engine.render.SpriteRenderer"},
    {"type": "engine.fx.Animator", "settings": {
        "parameters": [{"name": "Hit"}, {"name": "Sick", "defaultValue": false}],
        "states": [
            {"name": "Hurt", "conditions": [{"parameter": "Hit", "value": true}], "show": [{"object": "hurt"}]},
            {"name": "Ill", "conditions": [{"parameter": "Sick"}, {"parameter": "Hit", "value": false}],
             "show": [{"object": "ill"}], "sprite": null},
            {"name": "Idle", "show": [{"object": "idle"}]}]}}],
    "children": [{"id": "hurt", "name": "HurtFace"}, {"id": "ill", "name": "IllFace"}, {"id": "idle", "name": "IdleFace"}]}]})";

} // namespace

TEST(AnimatorTest, TheStateFollowsTheBooleanParameters) {
    engine::testing::Harness h;
    ASSERT_TRUE(h.LoadSceneText(kCharacter));
    auto* player = h.Find("Player");
    auto* anim = player->GetComponent<Animator>();
    ASSERT_TRUE(anim);
    // The ill state's picture, made here rather than read from the content.
    auto green = std::make_shared<TextureAsset>();
    // Index 1 is "Ill", the second entry in the JSON. It is replaced while "Idle" is current, so
    // the first step into "Ill" already shows it.
    anim->states[1].sprite = green;
    auto* sr = player->GetComponent<SpriteRenderer>();
    // Joins the names of the active children with "+". A face left on by an earlier state would
    // give "HurtFace+IdleFace", and no face at all an empty string, so comparing with one name
    // checks the hidden faces too.
    auto shown = [&] {
        std::string s;
        for (const char* n : {"HurtFace", "IllFace", "IdleFace"})
            if (player->Find(n)->activeSelf()) s += std::string(s.empty() ? "" : "+") + n;
        return s;
    };
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_EQ(shown(), "IdleFace");
    struct Step {
        const char* parameter;
        bool value;
        const char* state;
        const char* face;
        bool greenPicture;
    } steps[] = {
        {"Sick", true, "Ill", "IllFace", true},
        {"Hit", true, "Hurt", "HurtFace", false}, // the first state that holds wins
        {"Hit", false, "Ill", "IllFace", true},
        {"Sick", false, "Idle", "IdleFace", false},
        {"Hit", true, "Hurt", "HurtFace", false},
        {"Hit", false, "Idle", "IdleFace", false},
    };
    // The callback is set after the animator has settled in "Idle", so that first state is not
    // counted. The steps then go Ill, Hurt, Ill, Idle, Hurt, Idle: six changes.
    std::vector<std::string> changes;
    anim->onStateChanged = [&](const std::string& s) { changes.push_back(s); };
    for (auto& s : steps) {
        SCOPED_TRACE(std::string(s.parameter) + "=" + (s.value ? "true" : "false"));
        anim->SetBool(s.parameter, s.value);
        EXPECT_EQ(anim->GetBool(s.parameter), s.value);
        EXPECT_EQ(anim->currentState(), s.state);
        EXPECT_EQ(shown(), s.face);
        EXPECT_EQ(sr->sprite == green, s.greenPicture);
    }
    EXPECT_EQ(changes.size(), 6u);
    anim->SetBool("Hit", false); // no change, no callback
    EXPECT_EQ(changes.size(), 6u);
}

TEST(AnimatorTest, UnknownParametersAreReportedAndValuesSetBeforeWakingStand) {
    engine::testing::Harness h;
    auto* o = h.Create("Lamp");
    // Deactivated before the component is added, so the parameters and states are in place before
    // it wakes.
    o->SetActive(false);
    auto* anim = o->AddComponent<Animator>();
    anim->parameters = {{"On", false}};
    // "Dark" has no conditions and so holds at any time; it must come after "Lit". If waking put
    // "On" back to its default of false, the state would be "Dark".
    anim->states = {{"Lit", {{"On", true}}, nullptr, {}}, {"Dark", {}, nullptr, {}}};
    anim->SetBool("On", true);
    o->SetActive(true);
    EXPECT_EQ(anim->currentState(), "Lit");
    EXPECT_FALSE(anim->GetBool("Missing"));
    anim->SetBool("Missing", true);
    EXPECT_TRUE(Log::Contains("parameter 'Missing' does not exist", LogLevel::Warning));
    EXPECT_EQ(anim->currentState(), "Lit");
}
