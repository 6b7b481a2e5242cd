/*
 * Passes text to a replaceable writer function and reports when it could not be shown. The writer
 * is one process-wide value, built on first use, so SetWriter affects every later SetText.
 */
#include "localization/TextElement.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

namespace Quarn::Framework::Localization {
namespace {
// The UI toolkit's text, unless a test puts another writer in its place.
TextElement::Writer& TheWriter() {
    static TextElement::Writer w = [](engine::SceneObject* o, const std::string& s) {
        auto* t = o->GetComponent<engine::Text>();
        if (t) t->text = s;
        return t != nullptr;
    };
    return w;
}
} // namespace

void TextElement::SetWriter(Writer writer) {
    TheWriter() = std::move(writer);
}

bool TextElement::HasWriter() {
    return static_cast<bool>(TheWriter());
}

bool TextElement::SetText(engine::SceneObject* obj, const std::string& text, const char* caller) {
    // A null object fails without a warning, as there is no path to name.
    if (!obj) return false;
    auto& w = TheWriter();
    // An empty writer is tested first because calling an empty std::function throws.
    if (w && w(obj, text)) return true;
    engine::Log::Warning(std::string(caller) + " on '" + obj->Path() + "': no text element to show \"" +
                         text + "\"");
    return false;
}

} // namespace Quarn::Framework::Localization
