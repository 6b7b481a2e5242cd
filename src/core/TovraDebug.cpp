/*
 * Sends debug messages to the engine's log and runs an on-screen panel that can be shown or
 * hidden. Log writes only to the engine's log; text lines for the panel come from GetNewText,
 * which copies a template through the singleton instance. The panel is hidden at start, and
 * releasing the Up key flips it.
 */
#include "core/TovraDebug.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/device/Input.h"
#include "engine/ui/Text.h"

namespace Tovra::Framework::Managers {

TOVRA_REGISTER_TYPE(TovraDebug, "Tovra.Framework.Managers.TovraDebug");

void TovraDebug::Register(engine::TypeBuilder<TovraDebug>& t) {
    t.Base<engine::Component>();
    t.Setting("maxLines", &TovraDebug::maxLines);
    t.Setting("lineTemplate", &TovraDebug::lineTemplate);
    t.Setting("scrollView", &TovraDebug::scrollView);
    t.Setting("content", &TovraDebug::content);
    t.Setting("visible", &TovraDebug::visible);
    t.Setting("touchTimer", &TovraDebug::touchTimer);
}

void TovraDebug::Start() {
    if (auto* panel = scrollView.get()) panel->SetActive(false);
}

void TovraDebug::Update() {
    if (engine::Input::GetKeyUp("Up")) OnUpArrowReleased();
}

void TovraDebug::OnUpArrowReleased() {
    visible = !visible;
    if (auto* panel = scrollView.get()) panel->SetActive(visible);
}

void TovraDebug::Log(const std::string& logString) {
    engine::Log::Info(logString);
}

// Returns null when there is no instance, template or copy; a copy without a text element is still
// returned, after a warning.
engine::SceneObject* TovraDebug::GetNewText(const std::string& text) {
    auto* self = Instance();
    if (!self || !self->lineTemplate) return nullptr;
    auto* line = engine::Instantiate(self->lineTemplate, self->content.get());
    if (!line) return nullptr;
    if (auto* label = line->GetComponentInChildren<engine::Text>(true))
        label->text = text;
    else
        engine::Log::Warning("TovraDebug: the line template has no text element.");
    return line;
}

} // namespace Tovra::Framework::Managers
