#pragma once

// What the content checks walk: every scene of the build list built as the app builds it, and every
// template, each as a tree of live objects whose settings are read through the type registry. Each
// check takes what the content folder of the running harness holds, so it can be shown failing on a
// small folder of its own as well as passing on the shipped content.
#include "engine/core/JsonValue.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Component;
class SceneObject;
} // namespace engine

namespace content_audit {

// One scene or template, built.
struct Built {
    std::string name; // the scene's name, or the template's path
    bool isScene = false;
    int buildIndex = -1;
    std::vector<engine::SceneObject*> roots;
};

// Builds every scene of the build list, then every template under templates/ (each under an
// inactive canvas of the reference size, so none of them starts), and hands each to `fn` while it
// is alive.
void ForEachBuilt(const std::function<void(const Built&)>& fn);
// The same for one scene of the build list.
void WithScene(const std::string& name, const std::function<void(const Built&)>& fn);

// Every object of the trees, depth first.
void ForEachObject(const Built& b, const std::function<void(engine::SceneObject*)>& fn);

// A component's settings as JSON, with each reference to an object written as {"live": index}
// into `objects`, assets as {"asset": path} and templates as {"template": path}.
engine::JsonValue SettingsOf(const engine::Component* c, std::vector<engine::SceneObject*>& objects);

// Calls fn on every JSON object inside v, v included.
void ForEachJsonObject(const engine::JsonValue& v, const std::function<void(const engine::JsonValue&)>& fn);

// The object path from its root, for messages.
std::string PathOf(const engine::SceneObject* o);

// ---- the checks: each returns one line for every problem ----

// Click actions whose method, and cue messages or named messages whose name, nothing on their
// target answers.
std::vector<std::string> UnansweredMessages(const Built& b);
// Texts that do not fit their rectangle at their size in their font, and texts a learner reads in a
// font other than Andika.
std::vector<std::string> TextsThatDoNotFit(const Built& b);
std::vector<std::string> TextsNotInAndika(const Built& b);
// Whether the scene speaks: some clip of its own, or of its first screen, is narration. For a lesson (a
// module manager with a first screen), the screens reachable from the first one that have no narration of
// their own.
bool HasNarration(const Built& b);
std::vector<std::string> SilentLessonScreens(const Built& b);
// Whether the scene has a way back: an exit or a button that leaves the scene, shown.
bool HasWayBack(const Built& b);

} // namespace content_audit
