#include "ExercisesFixture.h"

#include "exercises/Pig.h"
#include "exercises/PigColorButton.h"
#include "userdata/TempUserData.h"
#include "userdata/UserDataManager.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

using namespace Test::Exercises;
using engine::Color;

namespace {

class PigTest : public ExercisesTest {
protected:
    // A pig with three accessory images and the given active marks (JSON list).
    Pig* LoadPig(const std::string& active = "[false, true, false]") {
        std::string parts;
        for (int i = 0; i < 3; ++i)
            parts += std::string(i ? "," : "") + Element("Accessory" + std::to_string(i), 100, 100, 50, 50,
                                                         R"({"type": "engine.ui.Image"})", "",
                                                         "acc" + std::to_string(i));
        Load(Element(
            "Pig", 200, 200, 300, 300,
            R"({"type": "Pig", "settings": {"accessories": [{"object": "acc0", "component": "engine.ui.Image"},
                         {"object": "acc1", "component": "engine.ui.Image"},
                         {"object": "acc2", "component": "engine.ui.Image"}], "activeAccessories": )" +
                active + "}}",
            parts));
        return Get<Pig>("Pig");
    }
    Color ColourOf(int i) const { return Get<engine::Image>("Pig/Accessory" + std::to_string(i))->color; }
};

} // namespace

TEST(PigColours, TheTableHoldsTheNineColoursAndWhiteOutsideIt) {
    EXPECT_EQ(Pig::GetColor(0), Color(1, 0.5f, 0.2f, 1));
    EXPECT_EQ(Pig::GetColor(3), Color(1, 0, 0, 1));
    EXPECT_EQ(Pig::GetColor(8), Color(0.208f, 1, 0.216f, 1));
    EXPECT_EQ(Pig::GetColor(9), Color(1, 1, 1, 1));
    EXPECT_EQ(Pig::GetColor(-1), Color(1, 1, 1, 1));
}

// On its first frame the pig hides its accessories and colours them from the user's data; a
// stored value that is no number gives the first colour, one outside the table leaves the colour.
TEST_F(PigTest, FirstFrameHidesAccessoriesAndColoursThemFromTheUsersData) {
    UserDataManager::SetValueForKey("Cerdo.ColorAccesorio0", "3");
    UserDataManager::SetValueForKey("Cerdo.ColorAccesorio1", "verde");
    UserDataManager::SetValueForKey("Cerdo.ColorAccesorio2", "99");
    auto* pig = LoadPig();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Find("Pig/Accessory" + std::to_string(i))->activeSelf()) << i;
    EXPECT_EQ(pig->currentAccessoryIndex, 1);
    EXPECT_EQ(ColourOf(0), Pig::GetColor(3));
    EXPECT_EQ(ColourOf(1), Pig::GetColor(0));
    EXPECT_EQ(ColourOf(2), Color(1, 1, 1, 1));
    EXPECT_TRUE(engine::Log::Contains("is no number", engine::LogLevel::Warning));
    EXPECT_TRUE(engine::Log::Contains("is not one of the 9 colours", engine::LogLevel::Warning));

    // The user picks colours for the current accessory, and for another one by index.
    pig->SetAccessoryColor(6);
    EXPECT_EQ(ColourOf(1), Pig::GetColor(6));
    pig->SetAccessoryColor(2, 7);
    EXPECT_EQ(ColourOf(2), Pig::GetColor(7));
    pig->SetAccessoryColor(5, 7); // no such accessory: nothing happens

    // A colour button's click action carries the colour index as text.
    auto* button = h.Create("Colour", h.Find("Canvas"))->AddComponent<engine::Button>();
    button->onClick.persistentCalls = {
        {engine::Ref<engine::SceneObject>(Find("Pig")), "SetAccessoryColor", "8"}};
    button->Press();
    EXPECT_EQ(ColourOf(1), Pig::GetColor(8));
}

TEST_F(PigTest, WithNoAccessoryMarkedActiveThereIsNoCurrentOneToColour) {
    auto* pig = LoadPig("[false, false, false]");
    EXPECT_EQ(pig->currentAccessoryIndex, -1);
    std::vector<Color> before;
    for (int i = 0; i < 3; ++i)
        before.push_back(ColourOf(i));
    pig->SetAccessoryColor(4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ColourOf(i), before[static_cast<std::size_t>(i)]) << i;
}

// The avatar editor's swatches: each colours its own accessory at once and keeps the choice for
// the user's record; a swatch outside the colour table changes nothing.
TEST_F(PigTest, ColourSwatchesColourTheirAccessoryAndKeepTheChoice) {
    auto* pig = LoadPig();
    struct Case {
        int accessory, colour;
        bool stored;
    } cases[] = {{0, 4, true}, {2, 8, true}, {0, 1, true}, {1, 9, false}, {1, -1, false}};
    for (const auto& c : cases) {
        auto* swatch = h.Create("Swatch", h.Find("Canvas"))->AddComponent<PigColorButton>();
        swatch->pig = engine::Ref<Pig>(pig);
        swatch->accessoryIndex = c.accessory;
        swatch->colorIndex = c.colour;
        const Color before = ColourOf(c.accessory);
        const std::string key = "Cerdo.ColorAccesorio" + std::to_string(c.accessory);
        const std::string kept = UserDataManager::GetStringForkey(key, "");
        engine::PointerEventData e;
        swatch->OnPointerClick(e);
        if (c.stored) {
            EXPECT_EQ(ColourOf(c.accessory), Pig::GetColor(c.colour)) << c.accessory;
            EXPECT_EQ(UserDataManager::GetStringForkey(key, ""), std::to_string(c.colour));
        } else {
            EXPECT_EQ(ColourOf(c.accessory), before) << c.colour;
            EXPECT_EQ(UserDataManager::GetStringForkey(key, ""), kept) << c.colour;
        }
    }
    // The last pick of an accessory is the one kept.
    EXPECT_EQ(UserDataManager::GetStringForkey("Cerdo.ColorAccesorio0", ""), "1");
    EXPECT_TRUE(engine::Log::Contains("is not one the avatar has", engine::LogLevel::Warning));
}
