#pragma once

#include <functional>
#include <string>

namespace engine {
class SceneObject;
}

namespace Quarn::Framework::Localization {

// How a looked-up text reaches the text element on a scene object. The UI toolkit's text lives in
// the engine, which cannot know this folder, so the app installs the writer once at start-up:
//   TextElement::SetWriter([](engine::SceneObject* o, const std::string& s) {
//       auto* t = o->GetComponent<engine::Text>();
//       if (t) t->SetText(s);
//       return t != nullptr;
//   });
struct TextElement {
    // Returns false when the object has no text element.
    using Writer = std::function<bool(engine::SceneObject*, const std::string&)>;

    static void SetWriter(Writer writer);
    static bool HasWriter();
    // False (and a warning naming the object and the caller) when there is no writer or no text
    // element on the object.
    static bool SetText(engine::SceneObject* obj, const std::string& text, const char* caller);
};

} // namespace Quarn::Framework::Localization
