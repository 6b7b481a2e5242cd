#pragma once

#include "engine/core/Component.h"
#include "engine/core/Template.h"
#include "engine/ui/PointerEvents.h"

namespace Tovra::Framework {

class Screen;

// The buttons that choose which screen comes next: branching inside a lesson and the module menus.
// The two click effects act only while their own object's selectable control is usable.

// Goes straight to `next`, leaving `current`.
class ButtonEffectJumpToScreen : public engine::Component, public engine::IPointerClickHandler {
public:
    engine::Ref<Screen> current;
    engine::TemplateRef next;

    void OnPointerClick(engine::PointerEventData& e) override;

    static void Register(engine::TypeBuilder<ButtonEffectJumpToScreen>& t);
};

// A menu entry: plays the screens from `sectionStart` until the one named like `sectionEnd`, then
// the sequencer brings the menu back (an exit does too).
class ButtonEffectJumpToSection : public engine::Component, public engine::IPointerClickHandler {
public:
    engine::Ref<Screen> current;
    engine::TemplateRef sectionStart;
    engine::TemplateRef sectionEnd;

    void OnPointerClick(engine::PointerEventData& e) override;

    static void Register(engine::TypeBuilder<ButtonEffectJumpToSection>& t);

protected:
    // A menu being shown forgets any menu remembered before it.
    void Awake() override;
};

// Sets where the screen's continue button leads; pressed in turn, the last one wins.
class ButtonEffectSetNextScreen : public engine::Component, public engine::IPointerDownHandler {
public:
    engine::Ref<Screen> hudManager;
    engine::Ref<engine::SceneObject> nextScreen; // kept for the content; not read
    engine::TemplateRef next;

    void OnPointerDown(engine::PointerEventData& e) override;

    static void Register(engine::TypeBuilder<ButtonEffectSetNextScreen>& t);
};

} // namespace Tovra::Framework
