/*
 * Reads and writes settings of UI components by name through their type information, with no
 * dependence on their classes. The Find functions pick a live component, and Access then reaches
 * the field on it, passing values as JSON in both directions; a null component or missing setting
 * comes back as false.
 */
#include "audio/UiControls.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace AudioUi {
namespace {

engine::Component* WithSetting(engine::SceneObject* obj, const char* setting) {
    if (!obj) return nullptr;
    for (auto& c : obj->components())
        if (c->IsAlive())
            if (auto* info = c->typeInfo(); info && info->FindField(setting)) return c.get();
    return nullptr;
}

// The setting's own field, reached through the registry with the pointer adjusted to its level.
bool Access(engine::Component* c, const char* setting, const engine::JsonValue* write, bool* read) {
    if (!c || !c->typeInfo()) return false;
    bool found = false;
    engine::ReadContext plain;
    engine::WriteContext out;
    // The cast to a void pointer gives the start of the most derived object, whatever the position
    // of the Component base within it.
    c->typeInfo()->ForEachField(dynamic_cast<void*>(c), [&](const engine::FieldInfo& f, void* p) {
        // A name declared at several levels counts once, at the first field visited.
        if (found || f.name != setting) return;
        found = true;
        if (write) f.read(p, *write, plain);
        if (read) {
            auto v = f.write(p, out);
            *read = v.IsBool() ? v.AsBool() : false;
        }
    });
    return found;
}

} // namespace

engine::Component* FindGraphic(engine::SceneObject* obj) {
    return WithSetting(obj, "raycastTarget");
}

bool SetRaycastTarget(engine::Component* graphic, bool value) {
    engine::JsonValue v(value);
    return Access(graphic, "raycastTarget", &v, nullptr);
}

engine::Component* FindSelectable(engine::SceneObject* obj) {
    return WithSetting(obj, "interactable");
}

bool IsInteractable(engine::Component* selectable) {
    bool value = false;
    return Access(selectable, "interactable", nullptr, &value) && value;
}

engine::Component* FindHud() {
    auto* world = engine::World::Current();
    if (!world) return nullptr;
    engine::Component* hud = nullptr;
    world->ForEachObject(
        [&](engine::SceneObject* o) {
            // The walk goes on after a match, so the check on hud keeps the first one found.
            for (auto& c : o->components())
                if (!hud && c->IsAlive() && c->typeInfo() && c->typeInfo()->simpleName == "HUD")
                    hud = c.get();
        },
        false);
    return hud;
}

} // namespace AudioUi
