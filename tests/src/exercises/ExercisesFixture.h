#pragma once

#include "audio/EnhancedAudioClip.h"
#include "cues/AnimManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/device/Input.h"
#include "engine/testing/Harness.h"
#include "engine/testing/ScriptRunner.h"
#include "messages/MessageManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Test::Exercises {

// Writes down the named messages its object receives, as "object:message", into one shared list.
struct Probe : engine::Component {
    static std::vector<std::string>& Heard();
    void Note(const char* what) { Heard().push_back(gameObject()->name + ":" + what); }
    void A() { Note("A"); }
    void B() { Note("B"); }
    void CueIn() { Note("CueIn"); }
    void EnableRaycastTarget() { Note("EnableRaycastTarget"); }
    static void Register(engine::TypeBuilder<Probe>& t);
};

// A headless world at 60 frames a second with no audio device, the pointer released, one frame in.
class ExercisesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Probe::Heard().clear();
        engine::Log::ClearCapture();
        engine::AudioEngine::Install(h.world(), false);
        h.StepFrames(1);
    }
    void TearDown() override { engine::Time::SetTimeScale(1); }

    // The objects (JSON, comma separated) under a canvas named "Canvas", one frame in.
    void Load(const std::string& objects) {
        ASSERT_TRUE(
            h.LoadSceneText(R"({"objects": [{"name": "Canvas", "components": [{"type": "engine.ui.Canvas"}],
            "children": [)" +
                            objects + "]}]}"))
            << "scene did not load";
        h.StepFrames(1);
    }
    engine::SceneObject* Find(const std::string& path) const { return h.Find("Canvas/" + path); }
    template <class T>
    T* Get(const std::string& path) const {
        auto* o = Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    static engine::Vector2 Centre(const engine::SceneObject* o) {
        auto p = engine::testing::ScriptRunner::ScreenPointOf(o);
        return p ? *p : engine::Vector2{};
    }
    void Pointer(engine::Vector2 p, bool down) {
        engine::Input::InjectPointer(p, down);
        h.StepFrames(1);
    }
    // Press at a, move in steps to b, release at b.
    void DragTo(engine::Vector2 a, engine::Vector2 b, int steps = 5) {
        Pointer(a, true);
        for (int i = 1; i <= steps; ++i)
            Pointer(engine::Vector2::Lerp(a, b, static_cast<float>(i) / steps), true);
        Pointer(b, false);
    }

    // A silent clip whose start sends the message to the probe object at `probePath`.
    EnhancedAudioClip Cue(const std::string& probePath, const char* message) const;
    static const std::vector<std::string>& Heard() { return Probe::Heard(); }
    static int Count(const std::string& what) {
        return static_cast<int>(std::count(Heard().begin(), Heard().end(), what));
    }

    engine::testing::Harness h;
};

// A UI element centred on the canvas point (x, y), y down, of the given size, with components and
// children (JSON, comma separated).
std::string Element(const std::string& name, float x, float y, float w, float hgt,
                    const std::string& components, const std::string& children = "",
                    const std::string& id = "");

// A text label element.
std::string Label(const std::string& name, float x, float y);

} // namespace Test::Exercises
