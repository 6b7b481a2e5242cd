#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

#include <string>

namespace Tovra::Framework {

class InputPanel;
class TextWithPlaceHolder;

// A tap on a calculator's amount opens the input panel on it: the panel's field starts from the
// amount's text, the keyboard comes up, and enter puts what was typed back into the amount.
class ButtonEffectEditAmount : public engine::Component, public engine::IPointerDownHandler {
public:
    engine::Ref<InputPanel> inputPanel;
    // The amount edited; the one on this object when not set.
    engine::Ref<TextWithPlaceHolder> amount;
    // The panel's title while it edits this amount; the title is left as it is when empty.
    std::string title;

    void OnPointerDown(engine::PointerEventData&) override { Edit(); }
    void Edit();

    static void Register(engine::TypeBuilder<ButtonEffectEditAmount>& t);
};

} // namespace Tovra::Framework
