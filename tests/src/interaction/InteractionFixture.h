#pragma once

#include "audio/AudioClipSource.h"
#include "audio/EnhancedAudioClip.h"
#include "cues/AnimManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/device/Input.h"
#include "engine/testing/Harness.h"
#include "engine/testing/ScriptRunner.h"
#include "messages/MessageManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Test::Interaction {

// Writes down the named messages its object receives, as "object:message", into one shared list.
struct Probe : engine::Component {
    static std::vector<std::string>& Heard();
    void Note(const char* what) { Heard().push_back(gameObject()->name + ":" + what); }
    void A() { Note("A"); }
    void B() { Note("B"); }
    void C() { Note("C"); }
    void DisableRaycastTarget() { Note("DisableRaycastTarget"); }
    static void Register(engine::TypeBuilder<Probe>& t);
};

// A headless world at 60 frames a second with no audio device, the pointer released, one frame in.
// Scenes are a canvas holding the objects given as JSON.
class InteractionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Probe::Heard().clear();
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
    // Press at a, move in steps to b, release at b.
    void DragTo(engine::Vector2 a, engine::Vector2 b, int steps = 5) {
        Down(a);
        for (int i = 1; i <= steps; ++i)
            Move(engine::Vector2::Lerp(a, b, static_cast<float>(i) / steps));
        Up(b);
    }
    void Drag(const std::string& from, const std::string& to) {
        DragTo(Centre(Find(from)), Centre(Find(to)));
    }

    // A silent clip whose start sends the message to the probe object at `probePath`.
    EnhancedAudioClip Cue(const std::string& probePath, const char* message) const {
        EnhancedAudioClip c;
        Message m;
        m.target = engine::Ref<engine::SceneObject>(Find(probePath));
        m.activation = EActivation::None;
        m.message = message;
        c.playbackStartMessages.push_back(m);
        return c;
    }
    static std::shared_ptr<AudioClipSource> Source(double seconds, const std::string& name = "clip") {
        auto s = std::make_shared<AudioClipSource>();
        s->name = name;
        s->audioClips.push_back(engine::AudioClip::FromSamples(
            name, std::vector<float>(static_cast<std::size_t>(seconds * 1000 + 0.5), 0.25f), 1, 1000));
        return s;
    }
    static const std::vector<std::string>& Heard() { return Probe::Heard(); }

    engine::testing::Harness h;
};

// A UI element centred on the canvas point (x, y), y down, of the given size, with components and
// children (JSON, comma separated).
std::string Element(const std::string& name, float x, float y, float w, float hgt,
                    const std::string& components, const std::string& children = "",
                    const std::string& id = "");

} // namespace Test::Interaction
