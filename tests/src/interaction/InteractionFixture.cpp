/*
 * Builds test scenes as JSON text, with Element's results nested or joined by commas before Load
 * parses them, and registers the probe that logs the messages it receives.
 */
#include "InteractionFixture.h"

#include <cstdio>

namespace Test::Interaction {

std::vector<std::string>& Probe::Heard() {
    // Shared by all probes and kept across scene loads, so a test that loads twice must clear it
    // in between.
    static std::vector<std::string> heard;
    return heard;
}

void Probe::Register(engine::TypeBuilder<Probe>& t) {
    t.Base<engine::Component>();
    t.Message("A", &Probe::A);
    t.Message("B", &Probe::B);
    t.Message("C", &Probe::C);
    t.Message("DisableRaycastTarget", &Probe::DisableRaycastTarget);
}

TOVRA_REGISTER_TYPE(Probe, "Test.Interaction.Probe");

std::string Element(const std::string& name, float x, float y, float w, float hgt,
                    const std::string& components, const std::string& children, const std::string& id) {
    char rect[256];
    // Both anchors sit at the bottom left with y up, so a y of 300 is written as 500.
    std::snprintf(rect, sizeof rect,
                  "{\"anchorMin\": [0, 0], \"anchorMax\": [0, 0], \"anchoredPosition\": [%g, %g], "
                  "\"sizeDelta\": [%g, %g]}",
                  x, 800 - y, w, hgt);
    // Strings go in unescaped, so a quote in a name would break the JSON.
    std::string s = "{\"name\": \"" + name + "\"";
    if (!id.empty()) s += ", \"id\": \"" + id + "\"";
    return s + ", \"rect\": " + rect + ", \"components\": [" + components + "], \"children\": [" + children +
           "]}";
}

} // namespace Test::Interaction
