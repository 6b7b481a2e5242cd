#pragma once

#include <string>

namespace engine {
class Component;
class SceneObject;
} // namespace engine

// What the audio cues need of UI controls, found through the type registry by setting name, so
// that they work with whichever graphic and selectable components the UI toolkit registers: the
// graphic is the first component of the object with a "raycastTarget" setting, the selectable
// control the first with an "interactable" setting.
namespace AudioUi {

engine::Component* FindGraphic(engine::SceneObject* obj);
// False when the object has no graphic.
bool SetRaycastTarget(engine::Component* graphic, bool value);

// Null when the object has no selectable control.
engine::Component* FindSelectable(engine::SceneObject* obj);
bool IsInteractable(engine::Component* selectable);

// The live HUD of the loaded scenes (the component registered under the simple name "HUD"), if any.
engine::Component* FindHud();

} // namespace AudioUi
