#pragma once

#include <functional>
#include <string>

namespace engine {
class SceneObject;
}

namespace Quarn::Framework::Localization {

// How a looked-up text reaches the text element on a scene object: the UI toolkit's Text by
// default; tests may install another writer (an empty one puts the default back).
struct TextElement {
    // Returns false when the object has no text element.
    using Writer = std::function<bool(engine::SceneObject*, const std::string&)>;

    static void SetWriter(Writer writer);
    // False (and a warning naming the object and the caller) when there is no text element on the
    // object.
    static bool SetText(engine::SceneObject* obj, const std::string& text, const char* caller);
};

} // namespace Quarn::Framework::Localization
