#pragma once

#include "engine/core/SceneObject.h"
#include "engine/device/Input.h"
#include "engine/testing/Harness.h"
#include "engine/ui/PointerEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Records every pointer event its object receives as "name:event", in order, into one shared list.
class EventRecorder : public engine::Component,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IPointerClickHandler,
                      public engine::IPointerEnterHandler,
                      public engine::IPointerExitHandler,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler,
                      public engine::IDropHandler {
public:
    static std::vector<std::string>& Log();
    std::string label; // defaults to the object's name

    void OnPointerDown(engine::PointerEventData&) override { Add("down"); }
    void OnPointerUp(engine::PointerEventData&) override { Add("up"); }
    void OnPointerClick(engine::PointerEventData&) override { Add("click"); }
    void OnPointerEnter(engine::PointerEventData&) override { Add("enter"); }
    void OnPointerExit(engine::PointerEventData&) override { Add("exit"); }
    void OnBeginDrag(engine::PointerEventData&) override { Add("begindrag"); }
    void OnDrag(engine::PointerEventData&) override { Add("drag"); }
    void OnEndDrag(engine::PointerEventData&) override { Add("enddrag"); }
    void OnDrop(engine::PointerEventData& e) override {
        Add("drop(" + (e.pointerDrag ? e.pointerDrag->name : std::string("none")) + ")");
    }

    static void Register(engine::TypeBuilder<EventRecorder>& t);

private:
    void Add(const std::string& what) { Log().push_back((label.empty() ? name() : label) + ":" + what); }
};

// A fresh world with the pointer released at the origin; scenes come as JSON text.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Input::Reset();
        EventRecorder::Log().clear();
    }
    void TearDown() override { engine::Input::Reset(); }

    void Load(const std::string& objectsJson) {
        ASSERT_TRUE(h.LoadSceneText("{\"objects\": [" + objectsJson + "]}")) << "scene did not load";
        h.StepFrames(1);
    }
    engine::SceneObject* Find(const std::string& path) { return h.Find(path); }

    void Move(engine::Vector2 p) {
        engine::Input::InjectPointer(p, engine::Input::GetMouseButton(0));
        h.StepFrames(1);
    }
    void Down(engine::Vector2 p) {
        engine::Input::InjectPointer(p, true);
        h.StepFrames(1);
    }
    void Up(engine::Vector2 p) {
        engine::Input::InjectPointer(p, false);
        h.StepFrames(1);
    }
    void Click(engine::Vector2 p) {
        Down(p);
        Up(p);
    }
    // Press at a, move in steps to b, release at b.
    void DragTo(engine::Vector2 a, engine::Vector2 b, int steps = 5) {
        Down(a);
        for (int i = 1; i <= steps; ++i)
            Move(engine::Vector2::Lerp(a, b, static_cast<float>(i) / steps));
        Up(b);
    }

    engine::testing::Harness h;
};

// A root canvas object holding the given children (JSON objects, comma separated).
std::string CanvasJson(const std::string& children, const std::string& name = "Canvas");
// A UI object: rect fields as JSON, components as JSON, children as JSON.
std::string ObjectJson(const std::string& name, const std::string& rect, const std::string& components = "",
                       const std::string& children = "", const std::string& id = "");
// Components or children joined with commas.
inline std::string With(const std::string& a, const std::string& b) {
    return a + "," + b;
}
// Rect of a w x h element of the canvas centred on the canvas point (x, y), y down.
std::string At(float x, float y, float w, float h);
