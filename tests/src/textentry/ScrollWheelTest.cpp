// The wheels of the wheels demo scene: values, layout round the loop, drags that snap, and the
// birth-date picker over them.
#include "textentry/ScrollWheel.h"
#include "textentry/DateScrollWheelInput.h"

#include "userdata/UserDataManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/device/Input.h"
#include "engine/testing/Harness.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tovra::Framework;

namespace {

// SetUp clears this key before the scene loads, and the picker tests write and read it.
constexpr const char* kDateKey = "Usuario.FechaNacimiento";

// The wheel and picker pointers belong to the scene that h has loaded, so they are good only while
// it stays loaded.
struct ScrollWheelTest : ::testing::Test {
    engine::testing::Harness h;
    ScrollWheel* days = nullptr;
    ScrollWheel* months = nullptr;
    ScrollWheel* years = nullptr;
    DateScrollWheelInput* date = nullptr;

    // The stored date goes first, because the picker reads it when enabled and a date left by an
    // earlier test would turn the wheels. A failed assertion here keeps the test body from
    // running, so the tests use the pointers unchecked.
    void SetUp() override {
        UserDataManager::RemoveKey(kDateKey);
        ASSERT_TRUE(h.LoadScene("Wheels Demo"));
        h.StepFrames(2);
        days = Wheel("Days");
        months = Wheel("Months");
        years = Wheel("Years");
        date = h.Find("Canvas/BirthDate")->GetComponent<DateScrollWheelInput>();
        ASSERT_TRUE(days && months && years && date);
    }
    ScrollWheel* Wheel(const char* n) {
        auto* o = h.Find(std::string("Canvas/") + n);
        return o ? o->GetComponent<ScrollWheel>() : nullptr;
    }
    // Finds an item by the value in its name, not by its place in the list. ItemY and Label use
    // the result unchecked, so give them only values the wheel holds.
    static engine::SceneObject* Item(ScrollWheel* w, int value) {
        for (const auto& i : w->items())
            if (i->name == "Item_" + std::to_string(value)) return i.get();
        return nullptr;
    }
    static float ItemY(ScrollWheel* w, int value) {
        return Item(w, value)->rectTransform()->anchoredPosition.y;
    }
    static std::string Label(ScrollWheel* w, int value) {
        return Item(w, value)->GetComponentInChildren<engine::Text>()->text;
    }
    // A drag of the given screen distance (y down) delivered as the event system delivers it.
    void Drag(ScrollWheel* w, float dy, int steps = 5) {
        // Only delta is filled in, so the wheel is driven by movement and not by a pointer
        // position. The distance is split evenly: -120 in 5 steps is five deltas of -24.
        engine::PointerEventData e;
        w->OnBeginDrag(e);
        for (int i = 0; i < steps; ++i) {
            e.delta = {0, dy / static_cast<float>(steps)};
            w->OnDrag(e);
        }
        w->OnEndDrag(e);
    }
};

TEST_F(ScrollWheelTest, BuildsLabelledItemsSizedByTheSettings) {
    ASSERT_EQ(days->items().size(), 31u);
    ASSERT_EQ(months->items().size(), 12u);
    ASSERT_EQ(years->items().size(), 100u);
    EXPECT_EQ(Label(days, 1), "1");
    EXPECT_EQ(Label(days, 31), "31");
    EXPECT_EQ(Label(months, 1), "Enero");
    EXPECT_EQ(Label(months, 12), "Diciembre");
    EXPECT_EQ(Label(years, 1926), "1926");
    EXPECT_EQ(Label(years, 2025), "2025");
    auto* root = h.Find("Canvas/Months/Items")->rectTransform();
    EXPECT_FLOAT_EQ(root->sizeDelta.x, 200);
    EXPECT_FLOAT_EQ(root->sizeDelta.y, 60 * 12);
    auto* item = Item(months, 5);
    EXPECT_FLOAT_EQ(item->rectTransform()->sizeDelta.x, 200);
    EXPECT_FLOAT_EQ(item->rectTransform()->sizeDelta.y, 60);
    auto* layout = item->GetComponent<engine::LayoutElement>();
    EXPECT_FLOAT_EQ(layout->preferredWidthValue, 200);
    EXPECT_FLOAT_EQ(layout->minHeightValue, 60);
    // Half an item height only where the count is odd.
    EXPECT_FLOAT_EQ(days->oddOffset(), 30);
    EXPECT_FLOAT_EQ(months->oddOffset(), 0);
}

TEST_F(ScrollWheelTest, SetValueTurnsTheWheelAtOnceAndWrapsValuesOutsideTheItems) {
    struct Case {
        ScrollWheel* ScrollWheelTest::*wheel;
        int set, shown;
    };
    // A value outside the items wraps by their count, so day 0 is 31 and day -1 is 30. Years start
    // at 1926 with 100 items: 0 lies 1926 below the first, which leaves 74 modulo 100, and 1926 +
    // 74 is 2000.
    for (Case c : {Case{&ScrollWheelTest::days, 15, 15}, Case{&ScrollWheelTest::days, 1, 1},
                   Case{&ScrollWheelTest::days, 31, 31}, Case{&ScrollWheelTest::days, 0, 31},
                   Case{&ScrollWheelTest::days, 32, 1}, Case{&ScrollWheelTest::days, -1, 30},
                   Case{&ScrollWheelTest::months, 3, 3}, Case{&ScrollWheelTest::months, 12, 12},
                   Case{&ScrollWheelTest::months, 0, 12}, Case{&ScrollWheelTest::years, 1980, 1980},
                   Case{&ScrollWheelTest::years, 0, 2000}}) {
        ScrollWheel* w = this->*c.wheel;
        w->SetValue(c.set);
        EXPECT_EQ(w->GetValue(), c.shown) << w->name() << " set to " << c.set;
        h.StepFrames(1);
        // No glide: the shown item stands at the centre on the next frame.
        EXPECT_NEAR(ItemY(w, c.shown), 0, 1e-3) << w->name() << " set to " << c.set;
    }
}

TEST_F(ScrollWheelTest, ItemsFormALoopAroundTheCentre) {
    for (ScrollWheel* w : {days, months}) {
        for (int v : {1, 7, 12}) {
            w->SetValue(v);
            h.StepFrames(1);
            const float span = 60.0f * static_cast<float>(w->items().size());
            for (const auto& item : w->items()) {
                const float y = item->rectTransform()->anchoredPosition.y;
                // The range is half open so that the place half a turn away has one answer: with
                // 12 months, the item six steps from the centre stands at -360 and not at 360.
                EXPECT_GE(y, -span / 2) << w->name() << " at " << v << ": " << item->name;
                EXPECT_LT(y, span / 2) << w->name() << " at " << v << ": " << item->name;
            }
            // Neighbours of the centre: the next value one item above, the one before one item below,
            // round the ends of the list too.
            const int n = static_cast<int>(w->items().size());
            // Values start at 1, hence the shift round the modulo. For 12 months at v = 12, 12 %
            // 12 + 1 gives 1 as the next value and 22 % 12 + 1 gives 11 as the one before. Adding
            // n keeps the left side from going negative at v = 1.
            EXPECT_NEAR(ItemY(w, v % n + 1), 60, 1e-3) << w->name() << " at " << v;
            EXPECT_NEAR(ItemY(w, (v + n - 2) % n + 1), -60, 1e-3) << w->name() << " at " << v;
        }
    }
}

TEST_F(ScrollWheelTest, AnEndedDragSnapsToTheNearestItemHalvesToEven) {
    struct Case {
        float items; // dragged up by this many items (screen y runs down)
        float snapped;
        int value;
    };
    // Dragging up brings lower values to the centre, so the value is 16 less the snapped count.
    // 2.5 and 3.5 items go to the even neighbours 2 and 4, giving 14 and 12. At -17 the value
    // would be 33, which wraps to 2.
    for (Case c : {Case{2.5f, 2, 14}, Case{3.5f, 4, 12}, Case{-2.5f, -2, 18}, Case{0.4f, 0, 16},
                   Case{1.6f, 2, 14}, Case{-17.0f, -17, 2}}) {
        days->SetValue(16); // offset 0
        ASSERT_FLOAT_EQ(days->targetOffset(), 0);
        Drag(days, -60 * c.items);
        // No frame runs between the drag and these checks, so the target and the value must be
        // settled when the drag ends.
        EXPECT_FLOAT_EQ(days->targetOffset(), 60 * c.snapped) << c.items;
        EXPECT_EQ(days->GetValue(), c.value) << c.items;
    }
}

TEST_F(ScrollWheelTest, TheWheelGlidesToTheSnappedItem) {
    days->SetValue(16);
    // Lets the wheel come to rest on 16, so that 14 starts two items below the centre, at -120,
    // and the drag has to bring it to 0.
    h.StepFrames(1);
    Drag(days, -120);
    h.StepSeconds(0.05);
    const float early = ItemY(days, 14);
    EXPECT_LT(early, -5) << "moving, not there yet";
    EXPECT_GT(early, -120);
    h.StepSeconds(2);
    EXPECT_NEAR(ItemY(days, 14), 0, 0.5);
    EXPECT_EQ(days->GetValue(), 14);
}

TEST_F(ScrollWheelTest, APointerDragTurnsTheWheel) {
    days->SetValue(16);
    h.StepFrames(1);
    // The day wheel's centre in screen pixels: 500 left of the middle, 300 down from the top.
    const engine::Vector2 from{140, 300}, to{140, 180};
    engine::Input::InjectPointerMove(from);
    engine::Input::InjectPointer(from, true);
    h.StepFrames(1);
    // Ten moves of 12 pixels, with a frame after each so that the input is processed step by step.
    // The 120 pixels add up to two items of 60, so 16 becomes 14.
    for (int i = 1; i <= 10; ++i) {
        engine::Input::InjectPointerMove(engine::Vector2::Lerp(from, to, static_cast<float>(i) / 10));
        h.StepFrames(1);
    }
    engine::Input::InjectPointer(to, false);
    h.StepFrames(1);
    EXPECT_EQ(days->GetValue(), 14) << "two items up";
}

TEST_F(ScrollWheelTest, TheDatePickerReadsTheStoredDateAndWritesTheWheels) {
    UserDataManager::SetValueForKey(kDateKey, "15/3/1980");
    date->UpdateFromUserData();
    EXPECT_EQ(days->GetValue(), 15);
    EXPECT_EQ(months->GetValue(), 3);
    EXPECT_EQ(years->GetValue(), 1980);
    days->SetValue(20);
    months->SetValue(11);
    years->SetValue(1990);
    // Nothing is stored until asked.
    EXPECT_EQ(UserDataManager::GetStringForkey(kDateKey, ""), "15/3/1980");
    date->UpdateUserData();
    EXPECT_EQ(UserDataManager::GetStringForkey(kDateKey, ""), "20/11/1990");
    // Enabling reads the data again.
    UserDataManager::SetValueForKey(kDateKey, "1/12/2001");
    // UpdateFromUserData is not called here, so the new values can only come from the object being
    // enabled again.
    date->gameObject()->SetActive(false);
    date->gameObject()->SetActive(true);
    EXPECT_EQ(days->GetValue(), 1);
    EXPECT_EQ(months->GetValue(), 12);
    EXPECT_EQ(years->GetValue(), 2001);
}

TEST_F(ScrollWheelTest, WithoutAUsableStoredDateEveryWheelGoesToZero) {
    // A stored date needs three numbers between slashes. Other separators, letters, two or four
    // parts, an inner space or a trailing letter spoil the whole date. The wheels are then set to
    // 0, which wraps to 31, 12 and 2000.
    for (const char* stored : {"", "15-3-1980", "a/b/c", "1/2", "1/2/3/4", "15/ 3/1980", "15/3/1980x"}) {
        // Start from values that differ from the expected ones, so a wheel left as it was fails
        // the test.
        days->SetValue(5);
        months->SetValue(5);
        years->SetValue(1950);
        if (*stored)
            UserDataManager::SetValueForKey(kDateKey, stored);
        else
            UserDataManager::RemoveKey(kDateKey);
        date->UpdateFromUserData();
        EXPECT_EQ(days->GetValue(), 31) << stored;
        EXPECT_EQ(months->GetValue(), 12) << stored;
        EXPECT_EQ(years->GetValue(), 2000) << stored;
    }
    EXPECT_TRUE(
        engine::Log::Contains("\"1/2/3/4\" under 'Usuario.FechaNacimiento' is not a day/month/year date"));
}

} // namespace
