/*
 * Gives the core tests one ordered event log and a component that writes to it from its hooks, so
 * a test can compare a whole run of callbacks with an expected list. The log outlives a single
 * test, so a fixture has to clear it before the test body runs.
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/testing/Harness.h"

#include <string>
#include <vector>

namespace coretest {

// What the fixtures did, in order, as "Object.Hook" lines.
inline std::vector<std::string>& Events() {
    // Built on first use, and shared by the source files that include this header because the
    // function is inline.
    static std::vector<std::string> events;
    return events;
}
inline void Record(const std::string& e) {
    Events().push_back(e);
}
inline void ClearEvents() {
    Events().clear();
}

inline std::string ContentDir() {
    return std::string(TOVRA_SOURCE_DIR) + "/tests/engine/core/content";
}

// Records every lifecycle hook under its object's name.
class Recorder : public engine::Component {
public:
    std::string label;
    std::string Who() const { return label.empty() ? name() : label; }
    void Awake() override { Record(Who() + ".Awake"); }
    void OnEnable() override { Record(Who() + ".OnEnable"); }
    void Start() override { Record(Who() + ".Start"); }
    void Update() override { Record(Who() + ".Update"); }
    void LateUpdate() override { Record(Who() + ".LateUpdate"); }
    void OnDisable() override { Record(Who() + ".OnDisable"); }
    void OnDestroy() override { Record(Who() + ".OnDestroy"); }
    void Ping() { Record(Who() + ".Ping"); }
    static void Register(engine::TypeBuilder<Recorder>& t);
};

} // namespace coretest
