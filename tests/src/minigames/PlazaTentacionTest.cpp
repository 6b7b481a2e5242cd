#include "core/TovraApp.h"
#include "core/TovraSettings.h"
#include "minigames/plaza/Building.h"
#include "minigames/plaza/DraggableRigidbody.h"
#include "minigames/plaza/DroppableBrick.h"
#include "minigames/plaza/DroppableObject.h"
#include "minigames/plaza/HudManagerPlazaTentacion.h"
#include "minigames/plaza/MinigameManager.h"
#include "minigames/plaza/ObjectDropper.h"
#include "minigames/plaza/Player.h"
#include "minigames/plaza/PlazaLabel.h"
#include "minigames/plaza/PlazaRandom.h"
#include "minigames/plaza/StoreObject.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/device/Input.h"
#include "engine/fx/Animator.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/SpringJoint2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Quarn::Tovra::Minigames::PlazaTentacion;

namespace {

struct Shop {
    const char* id;
    const char* name;
    int price;
    bool necessity;
};

std::string ShopJson(const Shop& s) {
    return std::string(R"({"id": ")") + s.id + R"(", "name": ")" + s.name +
           R"(", "components": [{"type": "Building", "settings": {"productName": ")" + s.name +
           R"(", "productPrice": )" + std::to_string(s.price) + R"(, "necessityBuilding": )" +
           (s.necessity ? "true" : "false") + R"(, "storeObject": {"object": ")" + s.id +
           R"(", "path": "Sign", "component": "StoreObject"}}}],
           "children": [{"name": "Sign", "components": [{"type": "StoreObject"}]}]})";
}

std::string RefList(const std::vector<Shop>& shops) {
    std::string out;
    for (auto& s : shops)
        out += (out.empty() ? "" : ", ") + std::string(R"({"object": ")") + s.id + R"("})";
    return "[" + out + "]";
}

// A plaza with the given budget and shops; narrations are silent records, the gate is opened by the
// test with SetReady as the scene's end messages would.
class Plaza : public ::testing::Test {
protected:
    void SetUp() override {
        engine::AudioEngine::Install(h.world(), false);
        engine::Log::ClearCapture();
        h.StepFrames(1);
    }
    void TearDown() override { engine::Time::SetTimeScale(1); }

    void Load(int money, const std::vector<Shop>& necessities, const std::vector<Shop>& luxuries,
              int luxuriesToHospital = 3, std::uint32_t seed = 1) {
        PlazaRandom::Seed(seed);
        std::string audios;
        for (int i = 0; i < 10; ++i)
            audios += i ? ", {}" : "{}";
        std::string originals;
        for (auto* list : {&necessities, &luxuries})
            for (auto& s : *list)
                originals += ShopJson(s) + ", ";
        originals += ShopJson({"hosp", "Hospital", 0, false});
        const std::string scene = R"({"objects": [
          {"id": "mgr", "name": "Manager", "components": [{"type": "MinigameManager", "settings": {
             "player": {"object": "player", "component": "Player"}, "totalMoney": )" +
                                  std::to_string(money) + R"(,
             "luxuryItemsToHospital": )" +
                                  std::to_string(luxuriesToHospital) +
                                  R"(, "objectDropperTime": 5,
             "moneyText": {"object": "money", "component": "engine.ui.Text"},
             "timer": {"object": "timer", "component": "engine.ui.Text"},
             "timerHolder": {"object": "timer"},
             "objectDropper": {"object": "dropper", "component": "ObjectDropper"},
             "hudManager": {"object": "hud", "component": "HudManagerPlazaTentacion"},
             "necessityBuildings": )" +
                                  RefList(necessities) + R"(, "luxuryBuildings": )" + RefList(luxuries) + R"(,
             "hospitalBuilding": {"object": "hosp"},
             "buildingSpawnPositions": [{"object": "s0"}, {"object": "s1"}, {"object": "s2"}],
             "gameAudios": [)" + audios +
                                  R"(]}}]},
          {"id": "player", "name": "Player", "components": [{"type": "engine.render.SpriteRenderer"},
             {"type": "engine.fx.Animator", "settings": {"parameters": [{"name": "Hit"}, {"name": "Sick"}]}},
             {"type": "Player"}]},
          {"id": "dropper", "name": "Dropper", "transform": {"position": [0, 6, 0]},
           "components": [{"type": "ObjectDropper"}]},
          {"id": "money", "name": "Money", "components": [{"type": "engine.ui.Text"}]},
          {"id": "timer", "name": "Timer", "components": [{"type": "engine.ui.Text"}]},
          {"id": "s0", "name": "S0", "transform": {"position": [-4, 0, 0]}},
          {"id": "s1", "name": "S1", "transform": {"position": [0, 0, 0]}},
          {"id": "s2", "name": "S2", "transform": {"position": [4, 0, 0]}},
          {"id": "hud", "name": "Hud", "components": [{"type": "HudManagerPlazaTentacion", "settings": {
             "gameoverPanel": {"object": "over"}, "gameWonPanel": {"object": "won"},
             "gameWonText": {"object": "wonText", "component": "engine.ui.Text"}}}],
           "children": [{"id": "over", "name": "Over"},
                        {"id": "won", "name": "Won", "children": [{"id": "wonText", "name": "Text",
                           "components": [{"type": "engine.ui.Text", "settings": {"text": "Tiempo: {0} s"}}]}]}]},
          {"name": "Originals", "active": false, "children": [)" +
                                  originals + "]}]}";
        ASSERT_TRUE(h.LoadSceneText(scene)) << "scene did not load";
        h.StepFrames(1);
        m = MinigameManager::Instance();
        ASSERT_NE(m, nullptr);
    }

    std::vector<Building*> OnShow() const {
        std::vector<Building*> out;
        for (auto& ref : m->SpawnedBuildings())
            if (auto* o = ref.get())
                if (auto* b = o->GetComponent<Building>()) out.push_back(b);
        return out;
    }
    Building* FirstOnShow(bool necessity) const {
        for (auto* b : OnShow())
            if (b->necessityBuilding == necessity) return b;
        return nullptr;
    }
    bool Active(const std::string& path) const {
        auto* o = h.Find(path);
        return o && o->activeInHierarchy();
    }
    // Opens the gate and steps until the character is draggable on a full option set.
    void ReadyAndWaitForSet() {
        m->SetReady();
        ASSERT_TRUE(
            h.StepUntil([&] { return !OnShow().empty() && m->player->transform().localScale.x > 0.5f; }, 10));
    }

    engine::testing::Harness h;
    MinigameManager* m = nullptr;
};

const std::vector<Shop> kNecessities = {{"n1", "Frijoles", 40, true}, {"n2", "Tortillas", 25, true}};
const std::vector<Shop> kLuxuries = {
    {"l1", "Celular", 300, false}, {"l2", "Tenis", 150, false}, {"l3", "Helado", 30, false}};

} // namespace

// The money on show counts down one tenth of the gap a frame while the gap exceeds 10, one a frame
// down to a gap of 2, then lands on the amount.
TEST(PlazaMoneyCounter, CountsDownFrom100To45In26Frames) {
    std::vector<int> shown;
    float d = 100;
    while (d > 45) {
        d = MinigameManager::StepDisplayMoney(d, 45);
        shown.push_back(static_cast<int>(std::trunc(d)));
    }
    ASSERT_EQ(shown.size(), 26u);
    EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 4), (std::vector<int>{94, 89, 85, 81}));
    EXPECT_EQ(shown.back(), 45);
    EXPECT_EQ(shown[shown.size() - 2], 46);
    EXPECT_EQ(MinigameManager::StepDisplayMoney(40, 45), 40) << "the display never counts up";
}

TEST(PlazaTexts, CountdownAndWonTextFormats) {
    EXPECT_EQ(MinigameManager::FormatCountdown(9.6f), ":10");
    EXPECT_EQ(MinigameManager::FormatCountdown(4.2f), ":04");
    EXPECT_EQ(MinigameManager::FormatCountdown(0.0f), ":00");
    EXPECT_EQ(MinigameManager::FormatCountdown(15.0f), ":15");
    EXPECT_EQ(HudManagerPlazaTentacion::FormatWonText("Tiempo: {0} s", 12.5f), "Tiempo: 12.5 s");
    EXPECT_EQ(HudManagerPlazaTentacion::FormatWonText("{0}", 33.333333f), "33.33333");
    EXPECT_EQ(HudManagerPlazaTentacion::FormatWonText("sin marca", 1.0f), "sin marca");
}

// The running sum of weights: r at a boundary stays with the lower index; the last index takes
// whatever the others leave, and an empty list picks the first template.
TEST(PlazaDropper, WeightsPickTheIndex) {
    const std::vector<float> w = {0.5f, 0.3f, 0.2f};
    const std::pair<float, std::size_t> cases[] = {{0.0f, 0}, {0.5f, 0},  {0.51f, 1},
                                                   {0.8f, 1}, {0.81f, 2}, {1.0f, 2}};
    for (auto [r, want] : cases)
        EXPECT_EQ(ObjectDropper::PickIndex(w, r), want) << "r = " << r;
    EXPECT_EQ(ObjectDropper::PickIndex({0.1f, 0.1f}, 0.9f), 1u);
    EXPECT_EQ(ObjectDropper::PickIndex({}, 0.7f), 0u);
}

// Whatever the draw, a first set shows two shops with exactly one necessity.
TEST_F(Plaza, TheFirstSetHasTwoShopsOneANecessity) {
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        Load(200, kNecessities, kLuxuries, 3, seed);
        ASSERT_TRUE(OnShow().empty()) << "nothing before the opening narration ends";
        ReadyAndWaitForSet();
        auto shops = OnShow();
        ASSERT_EQ(shops.size(), 2u);
        EXPECT_NE(shops[0]->necessityBuilding, shops[1]->necessityBuilding);
        EXPECT_TRUE(m->player->draggingPhase());
    }
}

// Money below every necessity ends the game even while luxuries are affordable.
TEST_F(Plaza, NoAffordableNecessityIsGameOver) {
    Load(20, kNecessities, {{"l1", "Chicle", 5, false}, {"l2", "Dulce", 10, false}});
    m->SetReady();
    ASSERT_TRUE(h.StepUntil([&] { return OnShow().size() == 2; }));
    h.StepSeconds(2.5);
    EXPECT_FALSE(Active("Hud/Over"));
    ASSERT_TRUE(h.StepUntil([&] { return Active("Hud/Over"); }, 2));
    EXPECT_FALSE(Active("Hud/Won"));
}

// Luxuries lead to the hospital once; buying there brings back a regular set and, with an
// affordable necessity on show, the sickness ends. Each bought luxury leaves the list.
TEST_F(Plaza, EnoughLuxuriesMakeTheCharacterSickOnce) {
    Load(1000, kNecessities, kLuxuries, 1);
    ReadyAndWaitForSet();
    auto* luxury = FirstOnShow(false);
    ASSERT_NE(luxury, nullptr);
    m->StoreChosen(luxury->gameObject());
    EXPECT_TRUE(engine::Log::Contains("Selected: " + luxury->productName));
    ASSERT_TRUE(h.StepUntil([&] { return m->playerSick; }, 10));
    EXPECT_EQ(m->luxuryBuildings.size(), 2u);
    EXPECT_FALSE(m->ready);
    ASSERT_EQ(OnShow().size(), 1u);
    EXPECT_EQ(OnShow()[0]->productName, "Hospital");
    EXPECT_EQ(m->SpawnedBuildings()[0]->transform().position().x, 4.0f) << "the hospital stands at slot 2";
    auto* anim = m->player->GetComponent<engine::Animator>();
    EXPECT_TRUE(anim->GetBool("Sick"));

    m->StoreChosen(OnShow()[0]->gameObject());
    EXPECT_EQ(m->luxuryBuildings.size(), 2u) << "the hospital takes nothing from the lists";
    m->SetReady();
    ASSERT_TRUE(h.StepUntil([&] { return OnShow().size() == 2; }, 10));
    EXPECT_TRUE(m->playerSick) << "the sickness lasts until an affordable necessity is on show";
    ASSERT_TRUE(h.StepUntil([&] { return !m->playerSick; }, 3));
    EXPECT_FALSE(anim->GetBool("Sick"));
    EXPECT_EQ(m->player->GetComponent<engine::SpriteRenderer>()->color, engine::Color::White());

    // A further luxury after the hospital: no second sickness, straight to the next set.
    m->StoreChosen(FirstOnShow(false)->gameObject());
    ASSERT_TRUE(h.StepUntil([&] { return m->LuxuryBought() == 2 && OnShow().size() == 2; }, 10));
    EXPECT_FALSE(m->playerSick);
}

// The last necessity leads through a falling phase (clamped countdown, time summed) to the bonus
// round; with nothing affordable in it the game is still won, its text showing the time played.
TEST_F(Plaza, TheLastNecessityLeadsThroughTheFallingPhaseToAWin) {
    Load(60, {{"n1", "Frijoles", 40, true}},
         {{"l1", "Celular", 300, false}, {"l2", "Tenis", 150, false}, {"l3", "Perfume", 100, false}});
    ReadyAndWaitForSet();
    m->StoreChosen(FirstOnShow(true)->gameObject());
    EXPECT_TRUE(m->necessityBuildings.empty());
    EXPECT_EQ(m->RoundSteps(), 2.0f);
    // The tilt tutorial, then the phase waits for its narration's end.
    ASSERT_TRUE(h.StepUntil([&] { return m->CurrentState() == EMiniGameState::FALLING_OBJECT_STATE; }, 5));
    EXPECT_TRUE(Active("Timer"));
    h.StepSeconds(3);
    EXPECT_FALSE(m->DroppingGameReady());
    m->SetReady();
    ASSERT_TRUE(h.StepUntil([&] { return m->DroppingGameReady(); }, 3));
    EXPECT_TRUE(m->objectDropper->droppingEnabled);
    EXPECT_FALSE(m->player->draggingPhase());

    m->AddDroppingTimer(100);
    EXPECT_EQ(m->ObjectDropperTimer(), 20.0f);
    h.StepSeconds(1);
    m->AddDroppingTimer(-100);
    EXPECT_EQ(m->ObjectDropperTimer(), 0.0f);
    h.StepFrames(1);
    EXPECT_EQ(m->CurrentState(), EMiniGameState::DRAGGING_STATE);
    EXPECT_FALSE(m->objectDropper->droppingEnabled);
    EXPECT_FALSE(Active("Timer"));
    EXPECT_NEAR(m->accumulatedTime, 1.0f, 0.05f);

    m->SetReady();
    ASSERT_TRUE(h.StepUntil([&] { return Active("Hud/Won"); }, 10));
    EXPECT_EQ(OnShow().size(), 3u);
    for (auto* b : OnShow())
        EXPECT_FALSE(b->necessityBuilding);
    EXPECT_EQ(h.Find("Hud/Won/Text")->GetComponent<engine::Text>()->text,
              HudManagerPlazaTentacion::FormatWonText("Tiempo: {0} s", m->accumulatedTime));
    EXPECT_FALSE(Active("Hud/Over"));
}

// The price goes at once when the character reaches the store; the manager hears of the choice
// only when the sign's jump has ended, about 1.03 s later.
TEST_F(Plaza, ABuyChargesAtOnceAndChoosesAfterTheJump) {
    Load(200, kNecessities, kLuxuries);
    ReadyAndWaitForSet();
    auto* shop = FirstOnShow(true);
    const std::string name = shop->productName;
    const int price = shop->productPrice;
    m->player->BuyProduct(shop->storeObject.get());
    EXPECT_EQ(m->totalMoney, 200 - price);
    EXPECT_FALSE(m->ready);
    h.StepSeconds(0.95);
    EXPECT_FALSE(engine::Log::Contains("Selected: " + name));
    h.StepSeconds(0.15);
    EXPECT_TRUE(engine::Log::Contains("Selected: " + name));
    // The money display follows the purchase down, never below it.
    h.StepSeconds(1);
    EXPECT_EQ(m->DisplayMoney(), static_cast<float>(m->totalMoney));
}

// In the bonus round a purchase plays nothing and leaves the gate as it was.
TEST_F(Plaza, ABonusRoundBuyLeavesTheGateAlone) {
    Load(200, kNecessities, kLuxuries);
    ReadyAndWaitForSet();
    m->bonusRound = true;
    m->ready = true;
    m->player->BuyProduct(FirstOnShow(false)->storeObject.get());
    EXPECT_TRUE(m->ready);
}

// Contacts with falling objects: a good one (0 s counts as good) is collected and flashes yellow;
// a bad one right above the character bounces left, flashes red with "Hit" for 0.1 s, freezes the
// game for a moment, and a new contact restarts the flash from the colour on show.
TEST_F(Plaza, FallingObjectsFlashTheCharacterAndMoveTheCountdown) {
    Load(200, kNecessities, kLuxuries);
    auto* player = m->player.get();
    auto* sprite = player->GetComponent<engine::SpriteRenderer>();
    auto* anim = player->GetComponent<engine::Animator>();
    auto make = [&](const char* name, float award, float x) {
        auto* o = h.Create(name);
        o->tag = "Minigame_Droppable";
        o->transform().SetPosition({x, 0, 0});
        o->AddComponent<engine::SpriteRenderer>();
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        auto* d = o->AddComponent<DroppableObject>();
        d->timeAwarded = award;
        d->speed = 0;
        h.StepFrames(1);
        return std::pair{box, d};
    };
    m->AddDroppingTimer(5);
    player->transform().SetPosition({0, 0, 0});

    auto [goodBox, good] = make("Good", 0, 0);
    player->OnTriggerEnter2D(goodBox);
    EXPECT_EQ(sprite->color, Player::kCatchColor);
    EXPECT_FALSE(good->GetComponent<engine::SpriteRenderer>()->enabled());
    EXPECT_FALSE(goodBox->enabled()) << "a collected object is not caught twice";
    EXPECT_EQ(m->ObjectDropperTimer(), 5.0f);
    h.StepSeconds(0.25);
    const engine::Color midFlash = sprite->color;
    EXPECT_GT(midFlash.b, Player::kCatchColor.b);
    EXPECT_LT(midFlash.b, 1.0f);

    auto [badBox, bad] = make("Bad", -2, 0);
    player->OnTriggerEnter2D(badBox);
    EXPECT_EQ(sprite->color, Player::kHitColor);
    EXPECT_EQ(bad->bounceSpeedX, -10.0f);
    EXPECT_EQ(bad->bounceSpeedY, 10.0f);
    EXPECT_FALSE(badBox->enabled());
    EXPECT_TRUE(anim->GetBool("Hit"));
    EXPECT_EQ(m->ObjectDropperTimer(), 3.0f);
    h.StepFrames(1);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    h.StepSeconds(0.3);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    h.StepSeconds(0.2);
    EXPECT_FALSE(anim->GetBool("Hit"));
    h.StepSeconds(0.5);
    EXPECT_EQ(sprite->color, engine::Color::White());
}

// The dropper puts each object at a whole x from -7 to 6 at its own height, falling at 3 to 6.
TEST_F(Plaza, DroppedObjectsLandOnTheirColumnsAndSpeeds) {
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"id": "d", "name": "Dropper", "transform": {"position": [0, 6, 0]}, "components": [{"type": "ObjectDropper",
        "settings": {"droppableObjectList": [{"object": "o"}], "droppablePercentages": [1]}}]},
      {"name": "Originals", "active": false, "children": [{"id": "o", "name": "Coin", "tag": "Minigame_Droppable",
        "components": [{"type": "DroppableObject"}]}]}]})"));
    h.StepFrames(1);
    auto* dropper = h.Find("Dropper")->GetComponent<ObjectDropper>();
    bool sawLeft = false, sawRight = false;
    for (int i = 0; i < 300; ++i) {
        auto* o = dropper->DropObject();
        ASSERT_NE(o, nullptr);
        auto p = o->transform().position();
        EXPECT_EQ(p.x, std::round(p.x));
        EXPECT_GE(p.x, -7.0f);
        EXPECT_LE(p.x, 6.0f);
        EXPECT_EQ(p.y, 6.0f);
        sawLeft |= p.x == -7.0f;
        sawRight |= p.x == 6.0f;
        float speed = o->GetComponent<DroppableObject>()->speed;
        EXPECT_GE(speed, 3.0f);
        EXPECT_LE(speed, 6.0f);
    }
    EXPECT_TRUE(sawLeft && sawRight);
}

// A shop's price label lives on the canvas: it shows the building's price, stands over its object
// as the camera sees it, hides with it and goes with it.
TEST_F(Plaza, AShopLabelFollowsItsObjectOnTheCanvas) {
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
       "components": [{"type": "engine.render.Camera", "settings": {"orthographicSize": 5}}]},
      {"name": "Canvas", "rect": {}, "components": [{"type": "engine.ui.Canvas"}]},
      {"id": "b", "name": "Shop", "transform": {"position": [2, 1, 0]}, "components": [{"type": "Building",
         "settings": {"productName": "Arroz", "productPrice": 35, "necessityBuilding": true}}],
       "children": [{"name": "Sign", "transform": {"position": [0, -1, 0]},
                     "components": [{"type": "PlazaLabel", "settings": {"role": "price"}}]}]}]})"));
    h.StepFrames(2);
    auto* shop = h.Find("Shop");
    auto* label = h.Find("Canvas/Sign Label");
    ASSERT_NE(label, nullptr);
    // No app manager here: the shipped settings format the price.
    EXPECT_EQ(label->GetComponent<engine::Text>()->text,
              Tovra::Framework::Managers::TovraApp::LoadedSettings()->FormatAsMoney("35"));
    // (2, 0) in the world is 160 canvas pixels right of the centre at 80 pixels a unit.
    EXPECT_NEAR(label->rectTransform()->anchoredPosition.x, 160, 0.5f);
    EXPECT_NEAR(label->rectTransform()->anchoredPosition.y, 0, 0.5f);
    shop->transform().localScale = {0.5f, 0.5f, 1};
    h.StepFrames(1);
    EXPECT_FLOAT_EQ(label->transform().localScale.x, 0.5f);
    shop->SetActive(false);
    EXPECT_FALSE(label->activeSelf());
    shop->SetActive(true);
    EXPECT_TRUE(label->activeSelf());
    engine::Ref<engine::SceneObject> held(label);
    engine::Destroy(shop);
    h.StepFrames(2);
    EXPECT_FALSE(held) << "the label goes with its shop";
}

// A sign grows only while the character is being dragged and the pointer is over it, and shrinks
// back when the pointer leaves.
TEST_F(Plaza, ASignGrowsUnderTheDraggedCharacterOnly) {
    Load(200, kNecessities, kLuxuries);
    auto* cam = h.Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<engine::Camera>();
    auto* signObject = h.Create("Sign");
    signObject->tag = "Minigame_Store";
    signObject->AddComponent<engine::BoxCollider2D>()->size = {2, 2};
    signObject->AddComponent<StoreObject>();
    h.StepFrames(1);
    auto* sign = signObject->GetComponent<StoreObject>();
    const engine::Vector2 over{640, 400}, away{100, 100};
    auto pointAt = [&](engine::Vector2 p, double seconds) {
        engine::Input::InjectPointer(p, false);
        h.StepSeconds(seconds);
    };
    m->draggingPlayer = false;
    pointAt(over, 0.5);
    EXPECT_FALSE(sign->selected);
    EXPECT_FLOAT_EQ(sign->transform().localScale.x, 1.0f);
    m->draggingPlayer = true;
    pointAt(over, 0.5);
    EXPECT_TRUE(sign->selected);
    EXPECT_NEAR(sign->transform().localScale.x, 1.2f, 1e-3f);
    pointAt(away, 0.7);
    EXPECT_FALSE(sign->selected);
    EXPECT_NEAR(sign->transform().localScale.x, 1.0f, 1e-3f);
}

// A hit brick hides itself, shows its two pieces flying apart to both sides at its own speed, and
// is gone, pieces included, a second later. A falling object removed during its hit pause leaves
// the game running.
TEST_F(Plaza, ABrickBreaksInTwoAndAHitPauseNeverOutlivesItsObject) {
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"id": "brick", "name": "Brick", "tag": "Minigame_Droppable", "components": [
         {"type": "engine.render.SpriteRenderer"}, {"type": "engine.physics.BoxCollider2D"},
         {"type": "DroppableBrick", "settings": {"speed": 4, "timeAwarded": -2,
            "brokenBrick1": {"object": "brick", "path": "P1"}, "brokenBrick2": {"object": "brick", "path": "P2"}}}],
       "children": [
         {"name": "P1", "components": [{"type": "engine.render.SpriteRenderer"}, {"type": "DroppableObject", "settings": {"speed": 0}}]},
         {"name": "P2", "components": [{"type": "engine.render.SpriteRenderer"}, {"type": "DroppableObject", "settings": {"speed": 0}}]}]},
      {"name": "Coin", "tag": "Minigame_Droppable", "components": [
         {"type": "engine.render.SpriteRenderer"}, {"type": "engine.physics.BoxCollider2D"},
         {"type": "DroppableObject", "settings": {"speed": 0, "timeAwarded": -1}}]}]})"));
    h.StepFrames(1);
    auto* brick = h.Find("Brick")->GetComponent<DroppableObject>();
    auto piece = [&](const char* n) {
        return h.Find(std::string("Brick/") + n)->GetComponent<DroppableObject>();
    };
    EXPECT_FALSE(piece("P1")->GetComponent<engine::SpriteRenderer>()->enabled());
    EXPECT_TRUE(brick->GetComponent<engine::SpriteRenderer>()->enabled());

    brick->BounceOff({0, 0, 0});
    EXPECT_FALSE(brick->GetComponent<engine::SpriteRenderer>()->enabled());
    EXPECT_FALSE(brick->GetComponent<engine::BoxCollider2D>()->enabled());
    for (auto [name, side] : {std::pair{"P1", -10.0f}, std::pair{"P2", 10.0f}}) {
        auto* p = piece(name);
        EXPECT_TRUE(p->bouncing);
        EXPECT_EQ(p->bounceSpeedX, side);
        EXPECT_EQ(p->bounceSpeedY, 10.0f);
        EXPECT_EQ(p->speed, 4.0f);
    }
    h.StepSeconds(1.2);
    EXPECT_EQ(h.Find("Brick"), nullptr);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);

    auto* coin = h.Find("Coin");
    coin->GetComponent<DroppableObject>()->BounceOff({5, 0, 0});
    h.StepFrames(1);
    ASSERT_EQ(engine::Time::timeScale(), 0.0f);
    engine::DestroyImmediate(coin);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

// Pressing the character hangs it from the finger on a spring and turns its gravity on; releasing
// drops the spring and floats it again. With dragging off, a press does nothing.
TEST_F(Plaza, DraggingHangsTheBodyFromAnAttachmentPoint) {
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
       "components": [{"type": "engine.render.Camera", "settings": {"orthographicSize": 5}}]},
      {"name": "Body", "components": [{"type": "engine.physics.Rigidbody2D", "settings": {"gravityScale": 0}},
         {"type": "engine.physics.CircleCollider2D", "settings": {"radius": 1}}, {"type": "DraggableRigidbody"}]}]})"));
    h.StepFrames(1);
    auto* body = h.Find("Body");
    auto* drag = body->GetComponent<DraggableRigidbody>();
    auto* rb = body->GetComponent<engine::Rigidbody2D>();
    engine::PointerEventData e;
    e.position = {640, 400};

    drag->draggingEnabled = false;
    drag->OnPointerDown(e);
    EXPECT_FALSE(drag->jointTrans);

    drag->draggingEnabled = true;
    drag->OnPointerDown(e);
    auto* point = drag->jointTrans.get();
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->name, "Attachment Point");
    auto* joint = point->GetComponent<engine::SpringJoint2D>();
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->connectedBody.get(), rb);
    EXPECT_FALSE(joint->autoConfigureDistance);
    EXPECT_EQ(joint->frequency, 4.0f);
    EXPECT_EQ(joint->dampingRatio, 1.0f);
    EXPECT_EQ(point->GetComponent<engine::Rigidbody2D>()->bodyType, engine::RigidbodyType2D::Kinematic);
    EXPECT_EQ(rb->gravityScale, 1.0f);

    e.position = {720, 400}; // one unit right
    drag->OnDrag(e);
    EXPECT_NEAR(point->transform().position().x, 1.0f, 1e-3f);
    h.StepSeconds(1);
    EXPECT_GT(body->transform().position().x, 0.5f) << "the spring pulls the body after the finger";

    engine::Ref<engine::SceneObject> held(point);
    drag->OnPointerUp(e);
    h.StepFrames(1);
    EXPECT_FALSE(held);
    EXPECT_EQ(rb->gravityScale, 0.0f);
}
