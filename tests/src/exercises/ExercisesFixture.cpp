/*
 * Implements the helpers shared by the exercise tests: a component that records the messages it
 * receives, a clip that sends it one, and builders of scene JSON. Tests join the built elements
 * into a scene, load it, then read the record.
 */
#include "ExercisesFixture.h"

#include "messages/Message.h"

#include <cstdio>

namespace Test::Exercises {

// One list for all probes, kept between tests, which is why the fixture's SetUp clears it.
std::vector<std::string>& Probe::Heard() {
    static std::vector<std::string> heard;
    return heard;
}

void Probe::Register(engine::TypeBuilder<Probe>& t) {
    t.Base<engine::Component>();
    t.Message("A", &Probe::A);
    t.Message("B", &Probe::B);
    t.Message("CueIn", &Probe::CueIn);
    t.Message("EnableRaycastTarget", &Probe::EnableRaycastTarget);
}

TOVRA_REGISTER_TYPE(Probe, "Test.Exercises.Probe");

EnhancedAudioClip ExercisesTest::Cue(const std::string& probePath, const char* message) const {
    EnhancedAudioClip c;
    Message m;
    // The path is looked up under the canvas, so the scene must be loaded first.
    m.target = engine::Ref<engine::SceneObject>(Find(probePath));
    m.activation = EActivation::None;
    m.message = message;
    c.playbackStartMessages.push_back(m);
    return c;
}

std::string Element(const std::string& name, float x, float y, float w, float hgt,
                    const std::string& components, const std::string& children, const std::string& id) {
    char rect[256];
    std::snprintf(rect, sizeof rect,
                  "{\"anchorMin\": [0, 0], \"anchorMax\": [0, 0], \"anchoredPosition\": [%g, %g], "
                  "\"sizeDelta\": [%g, %g]}",
                  x, 800 - y, w, hgt);
    // Without an id the property is left out altogether.
    std::string idPart = id.empty() ? "" : ", \"id\": \"" + id + "\"";
    // Text is inserted unescaped, so components and children must already be valid JSON lists
    // without their brackets.
    return "{\"name\": \"" + name + "\"" + idPart + ", \"rect\": " + rect + ", \"components\": [" +
           components + "], \"children\": [" + children + "]}";
}

std::string Label(const std::string& name, float x, float y) {
    return Element(name, x, y, 200, 40, R"({"type": "engine.ui.Text", "settings": {"text": ""}})");
}

} // namespace Test::Exercises
