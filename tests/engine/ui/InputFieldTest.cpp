/*
 * Types text into two input fields on one canvas and checks which one takes it, how characters are
 * counted and what ends the editing. SetUp builds both fields and steps a frame before a test
 * gives one the focus; Type then injects text and steps again.
 */
#include "engine/ui/InputField.h"
#include "engine/device/Input.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Canvas.h"

#include <gtest/gtest.h>

namespace {

struct FieldFixture : ::testing::Test {
    void SetUp() override {
        engine::Input::Reset();
        auto* canvas = h.Create("Canvas");
        canvas->EnsureRectTransform();
        canvas->AddComponent<engine::Canvas>();
        a = Make("A", canvas);
        b = Make("B", canvas);
        h.StepFrames(1);
    }
    engine::InputField* Make(const std::string& name, engine::SceneObject* parent) {
        auto* o = h.Create(name, parent);
        o->EnsureRectTransform();
        auto* f = o->AddComponent<engine::InputField>();
        auto* t = h.Create("Text", o);
        t->EnsureRectTransform();
        f->textComponent = engine::Ref<engine::Text>(t->AddComponent<engine::Text>());
        return f;
    }
    void Type(const std::string& s) {
        // Opens the input frame under the number the coming step will have, before the text goes
        // in.
        engine::Input::BeginFrame(h.world().clock().frameCount + 1);
        engine::Input::InjectText(s);
        h.StepFrames(1);
    }
    engine::testing::Harness h;
    engine::InputField* a = nullptr;
    engine::InputField* b = nullptr;
};

} // namespace

TEST_F(FieldFixture, OnlyTheFocusedFieldTakesLettersByCodePoint) {
    a->ActivateInputField();
    Type("ñandú");
    EXPECT_EQ(a->text(), "ñandú");
    EXPECT_EQ(b->text(), "");
    // Two backspaces take away ú and d, though ú is two bytes long.
    Type("\b\b");
    EXPECT_EQ(a->text(), "ñan");
    EXPECT_EQ(a->textComponent->text, "ñan");
}

TEST_F(FieldFixture, LimitAndReturnEndTheEditing) {
    a->characterLimit = 3;
    std::vector<std::string> ended;
    a->onEndEdit.push_back([&](const std::string& s) { ended.push_back(s); });
    a->ActivateInputField();
    // Three code points fit, "¿Cu", which is four bytes. The line break then ends the editing and
    // reports the shortened text once.
    Type("¿Cuánto?\n");
    EXPECT_EQ(a->text(), "¿Cu");
    EXPECT_EQ(ended, std::vector<std::string>{"¿Cu"});
    EXPECT_FALSE(a->isFocused());
    Type("x");
    EXPECT_EQ(a->text(), "¿Cu");
}
