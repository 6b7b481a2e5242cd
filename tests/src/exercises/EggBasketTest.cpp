#include "ExercisesFixture.h"

#include "exercises/EggBasket.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

using namespace Test::Exercises;
using engine::Vector3;

namespace {

std::string EggJson(const std::string& name, float x) {
    return Element(name, x, 700, 60, 80,
                   R"({"type": "engine.ui.Image"}, {"type": "engine.ui.CanvasGroup"}, {"type": "Egg"})");
}

class EggsAndBasket : public ExercisesTest {
protected:
    // A basket with two slots and its highlight beside it, three eggs along the bottom.
    void LoadBasket() {
        Load(Element("Glow", 600, 300, 300, 300,
                     R"({"type": "engine.ui.Image", "settings": {"color": [1, 0, 0, 1],
                         "raycastTarget": false}})",
                     "", "glow") +
             "," +
             Element("Basket", 600, 300, 250, 200,
                     R"({"type": "engine.ui.Image"}, {"type": "Basket", "settings": {
                         "basketHiglight": {"object": "glow", "component": "engine.ui.Image"},
                         "eggLocators": [[-50, 0, 0], [50, 0, 0]]}})") +
             "," + EggJson("Egg1", 150) + "," + EggJson("Egg2", 300) + "," + EggJson("Egg3", 450));
    }
    void DragEgg(const std::string& egg, engine::Vector2 to) { DragTo(Centre(Find(egg)), to); }
    Basket* basket() const { return Get<Basket>("Basket"); }
    engine::Color Glow() const { return Get<engine::Image>("Glow")->color; }
};

} // namespace

// Each egg goes to the next slot, behind the eggs already in, takes hits again, and the basket
// flashes white and fades out; once both slots are taken a third egg goes back.
TEST_F(EggsAndBasket, EggsFillTheSlotsInOrderUntilTheBasketIsFull) {
    LoadBasket();
    EXPECT_EQ(Glow(), engine::Color(0, 0, 0, 0));
    const auto basketPoint = Centre(Find("Basket"));
    const Vector3 home3 = Find("Egg3")->transform().position();

    DragEgg("Egg1", basketPoint);
    auto* egg1 = Find("Basket/Egg1");
    ASSERT_TRUE(egg1);
    EXPECT_EQ(egg1->transform().localPosition, Vector3(-50, 0, 0));
    EXPECT_TRUE(egg1->GetComponent<engine::CanvasGroup>()->blocksRaycasts);
    EXPECT_GT(Glow().a, 0.8f);
    h.StepSeconds(0.6);
    EXPECT_EQ(Glow(), engine::Color(1, 1, 1, 0));

    DragEgg("Egg2", basketPoint);
    auto* egg2 = Find("Basket/Egg2");
    ASSERT_TRUE(egg2);
    EXPECT_EQ(egg2->transform().localPosition, Vector3(50, 0, 0));
    EXPECT_EQ(egg2->GetSiblingIndex(), 0);
    ASSERT_EQ(basket()->eggs.size(), 2u);
    EXPECT_EQ(basket()->eggs[0].get(), egg1);
    EXPECT_EQ(basket()->eggs[1].get(), egg2);

    DragEgg("Egg3", basketPoint);
    auto* egg3 = Find("Egg3");
    ASSERT_TRUE(egg3);
    EXPECT_EQ(egg3->transform().position(), home3);
    EXPECT_TRUE(egg3->GetComponent<engine::CanvasGroup>()->blocksRaycasts);
    EXPECT_EQ(basket()->eggs.size(), 2u);

    // An egg already in the basket, dropped on it again, keeps its slot and is not counted twice.
    DragEgg("Basket/Egg1", basketPoint + engine::Vector2{5, 5});
    EXPECT_EQ(basket()->eggs.size(), 2u);
    EXPECT_EQ(Find("Basket/Egg1")->transform().localPosition, Vector3(-50, 0, 0));
}

TEST_F(EggsAndBasket, AnEggLetGoAnywhereElseGoesBack) {
    LoadBasket();
    const Vector3 home = Find("Egg2")->transform().position();
    DragEgg("Egg2", {1100, 100});
    auto* egg = Find("Egg2");
    ASSERT_TRUE(egg);
    EXPECT_EQ(egg->transform().position(), home);
    EXPECT_TRUE(egg->GetComponent<engine::CanvasGroup>()->blocksRaycasts);
    EXPECT_TRUE(basket()->eggs.empty());
    EXPECT_EQ(Glow(), engine::Color(0, 0, 0, 0));
}
