#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "messages/Message.h"

#include <string>
#include <vector>

namespace Test::SmallMinigames {

// Records the named messages its object receives, with the scaled time of each.
struct Probe : engine::Component {
    std::vector<std::pair<std::string, double>> got;
    void Note(const char* what) { got.emplace_back(what, engine::Time::time()); }
    void Safe() { Note("Safe"); }
    void Hit() { Note("Hit"); }
    void Yellow() { Note("Yellow"); }
    void Red() { Note("Red"); }
    int Count(const std::string& what) const {
        int n = 0;
        for (auto& g : got)
            n += g.first == what;
        return n;
    }
    static void Register(engine::TypeBuilder<Probe>& t);
};

// A message record that only sends a name to the probe's object.
inline ::Message To(engine::SceneObject* target, const std::string& name) {
    ::Message m;
    m.target = engine::Ref<engine::SceneObject>(target);
    m.activation = EActivation::None;
    m.message = name;
    return m;
}

} // namespace Test::SmallMinigames
