/*
 * Writes a string to a scene object through one shared writer, or straight into its engine::Text
 * when no writer is installed.
 */
#include "localization/TextElement.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

namespace Quarn::Framework::Localization {
namespace {

// A test's writer; the UI toolkit's text when there is none.
TextElement::Writer& TheWriter() {
    // Starts empty, which selects WriteUiText.
    static TextElement::Writer w;
    return w;
}

bool WriteUiText(engine::SceneObject* o, const std::string& s) {
    auto* t = o->GetComponent<engine::Text>();
    if (t) t->text = s;
    return t != nullptr;
}

} // namespace

void TextElement::SetWriter(Writer writer) {
    TheWriter() = std::move(writer);
}

bool TextElement::SetText(engine::SceneObject* obj, const std::string& text, const char* caller) {
    // A null object returns false without a warning, as there is no path to name.
    if (!obj) return false;
    auto& w = TheWriter();
    // An installed writer replaces the default entirely: if it returns false, the engine::Text is
    // not tried.
    if (w ? w(obj, text) : WriteUiText(obj, text)) return true;
    engine::Log::Warning(std::string(caller) + " on '" + obj->Path() + "': no text element to show \"" +
                         text + "\"");
    return false;
}

} // namespace Quarn::Framework::Localization
