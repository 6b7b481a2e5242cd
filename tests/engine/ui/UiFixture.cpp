/*
 * Builds scene JSON by joining strings and keeps the event log that all recorders share. Names and
 * fragments go in unescaped, so callers must pass valid JSON pieces.
 */
#include "UiFixture.h"

#include <cstdio>

TOVRA_REGISTER_TYPE(EventRecorder, "Tests.EventRecorder");

void EventRecorder::Register(engine::TypeBuilder<EventRecorder>& t) {
    t.Base<engine::Component>();
    t.Setting("label", &EventRecorder::label);
}

std::vector<std::string>& EventRecorder::Log() {
    static std::vector<std::string> log;
    return log;
}

std::string CanvasJson(const std::string& children, const std::string& name) {
    return "{\"name\": \"" + name +
           "\", \"components\": [{\"type\": \"engine.ui.Canvas\"}], \"children\": [" + children + "]}";
}

// The rect is always written, so an empty one would break the JSON; empty components or children
// just give empty arrays.
std::string ObjectJson(const std::string& name, const std::string& rect, const std::string& components,
                       const std::string& children, const std::string& id) {
    std::string s = "{\"name\": \"" + name + "\"";
    if (!id.empty()) s += ", \"id\": \"" + id + "\"";
    s += ", \"rect\": " + rect;
    s += ", \"components\": [" + components + "]";
    s += ", \"children\": [" + children + "]}";
    return s;
}

// The anchors sit at the bottom left, so y is flipped: y = 100 becomes 800 - 100 = 700.
std::string At(float x, float y, float w, float h) {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "{\"anchorMin\": [0, 0], \"anchorMax\": [0, 0], \"pivot\": [0.5, 0.5], "
                  "\"anchoredPosition\": [%g, %g], "
                  "\"sizeDelta\": [%g, %g]}",
                  x, 800 - y, w, h);
    return buf;
}
