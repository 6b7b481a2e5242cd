/*
 * Reads and writes a widget's settings by name through its type information, so callers need not
 * know the concrete widget class. Setting wraps the value in a JSON object with one key and has
 * the type read it; getting walks the fields and writes the matching one out as JSON. A missing or
 * dead widget or an unknown setting gives false or no value.
 */
#include "backend/WidgetFields.h"

#include "engine/core/Component.h"

namespace Tovra::Framework::Managers {

namespace {

// The registry's pointers are to the most derived object, as the scene builder hands them over.
void* Target(const engine::Component* widget) {
    // Casting to void* gives the address of the whole object, which can differ from that of its
    // Component part.
    return dynamic_cast<void*>(const_cast<engine::Component*>(widget));
}

bool Set(engine::Component* widget, std::string_view setting, engine::JsonValue value) {
    if (!widget || !widget->IsAlive()) return false;
    const engine::TypeInfo* info = widget->typeInfo();
    // True from this function says that the setting exists, not that the value suited it.
    if (!info || !info->FindField(setting)) return false;
    engine::JsonValue settings = engine::JsonValue::MakeObject();
    settings.Set(setting, std::move(value));
    engine::ReadContext ctx;
    info->Read(Target(widget), settings, ctx);
    return true;
}

std::optional<engine::JsonValue> Get(const engine::Component* widget, std::string_view setting) {
    if (!widget || !widget->IsAlive()) return std::nullopt;
    const engine::TypeInfo* info = widget->typeInfo();
    if (!info || !info->FindField(setting)) return std::nullopt;
    std::optional<engine::JsonValue> found;
    engine::WriteContext ctx;
    info->ForEachField(static_cast<const void*>(Target(widget)),
                       [&](const engine::FieldInfo& f, const void* p) {
                           // The walk cannot be stopped early, so the first match is kept and
                           // later ones are passed over.
                           if (!found && f.name == setting) found = f.write(p, ctx);
                       });
    return found;
}

} // namespace

bool WidgetFields::SetText(engine::Component* widget, const std::string& text) {
    return Set(widget, "text", engine::JsonValue(text));
}

std::optional<std::string> WidgetFields::GetText(const engine::Component* widget) {
    auto v = Get(widget, "text");
    if (!v || !v->IsString()) return std::nullopt;
    return v->AsString();
}

bool WidgetFields::AppendText(engine::Component* widget, const std::string& text) {
    auto current = GetText(widget);
    // When the current text cannot be read, nothing is written and the result is false.
    return current && SetText(widget, *current + text);
}

bool WidgetFields::SetBool(engine::Component* widget, std::string_view setting, bool value) {
    return Set(widget, setting, engine::JsonValue(value));
}

std::optional<bool> WidgetFields::GetBool(const engine::Component* widget, std::string_view setting) {
    auto v = Get(widget, setting);
    // A setting of another kind gives no value, which callers can tell apart from false.
    if (!v || !v->IsBool()) return std::nullopt;
    return v->AsBool();
}

} // namespace Tovra::Framework::Managers
