/*
 * Gives the audio tests a silent world, made-up clips and a record of which message arrived in
 * which frame. SetUp installs the audio engine, steps one frame and then creates the probe and the
 * host. Tests run routines on host, aim messages at the probe through To, and advance time with
 * StepTo or the harness before comparing the recorded frames.
 */
#pragma once

#include "audio/AudioClipSource.h"
#include "audio/OptimizedGameObject.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/testing/Harness.h"
#include "messages/MessageManager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Test::Audio {

// Writes down the named messages its object receives and the frame each came in.
struct Probe : engine::Component {
    std::vector<std::pair<std::string, std::uint64_t>> got;
    void Note(const char* what) { got.emplace_back(what, engine::Time::frameCount()); }
    void A() { Note("A"); }
    void B() { Note("B"); }
    void C() { Note("C"); }
    void D() { Note("D"); }
    void Done() { Note("Done"); }
    // The frame the message came in, or 0.
    std::uint64_t FrameOf(const std::string& what, int nth = 0) const {
        // The name is tested first, so nth counts down on matches only: with nth = 1 the first
        // match lowers it to 0 and the second is returned.
        for (auto& [name, frame] : got)
            if (name == what && nth-- == 0) return frame;
        return 0;
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (auto& g : got)
            n += g.first == what;
        return n;
    }
    static void Register(engine::TypeBuilder<Probe>& t);
};

// A headless world on the fixed 60 Hz clock with no audio device, one frame in.
class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::AudioEngine::Install(h.world(), false);
        // Moves the frame count past 0 before the probe exists, so FrameOf can use 0 for a message
        // that never came.
        h.StepFrames(1);
        probeObject = h.Create("Probe");
        probe = probeObject->AddComponent<Probe>();
        host = h.Create("Host")->AddComponent<OptimizedGameObject>();
    }
    // The time scale is global, and a test that freezes it at 0 would otherwise leave the next one
    // standing still.
    void TearDown() override { engine::Time::SetTimeScale(1); }

    static std::shared_ptr<engine::AudioClip> Clip(double seconds, const std::string& name = "clip") {
        // One channel at 1000 samples a second, rounded to the nearest sample: 0.25 s becomes 250
        // samples.
        return engine::AudioClip::FromSamples(
            name, std::vector<float>(static_cast<std::size_t>(seconds * 1000 + 0.5), 0.25f), 1, 1000);
    }
    // Clips are named clip0, clip1 and so on in list order; an empty list gives a source without
    // clips.
    static std::shared_ptr<AudioClipSource> Source(std::vector<double> lengths, bool voiceOver = true) {
        auto s = std::make_shared<AudioClipSource>();
        s->name = "TestSource";
        for (std::size_t i = 0; i < lengths.size(); ++i)
            s->audioClips.push_back(Clip(lengths[i], "clip" + std::to_string(i)));
        s->isVoiceOver = voiceOver;
        return s;
    }
    Message To(const std::string& name) const {
        Message m;
        m.target = engine::Ref<engine::SceneObject>(probeObject);
        // The message is delivered without switching the probe object on or off.
        m.activation = EActivation::None;
        m.message = name;
        return m;
    }
    std::uint64_t Frame() const { return engine::Time::frameCount(); }
    // Steps until the frame count reaches `frame`.
    void StepTo(std::uint64_t frame) {
        // Does nothing when the frame has already been reached.
        while (Frame() < frame)
            h.StepFrames(1);
    }

    engine::testing::Harness h;
    engine::SceneObject* probeObject = nullptr;
    Probe* probe = nullptr;
    OptimizedGameObject* host = nullptr;
};

} // namespace Test::Audio
