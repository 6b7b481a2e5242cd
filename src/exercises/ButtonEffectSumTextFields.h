#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

#include <string>
#include <vector>

namespace engine {
class Text;
}

namespace Tovra::Framework {

class TextWithPlaceHolder;

// Adds up the amounts typed into its fields when pressed, shows the sum as money and stores it
// in the current screen's topic. The sum is exact (whole cents).
class ButtonEffectSumTextFields : public engine::Component, public engine::IPointerDownHandler {
public:
    std::vector<engine::Ref<TextWithPlaceHolder>> textFields;
    engine::Ref<engine::Text> resultLabel;
    std::string resultKey;
    std::string resultLabelTextBackup;

    void OnPointerDown(engine::PointerEventData&) override { SumTextFields(); }
    // An empty field becomes "0" first; a field that holds no number stops it before anything is
    // shown or stored.
    void SumTextFields();
    // The label shows what it showed on the first frame.
    void Reset();

    void Start() override;
    static void Register(engine::TypeBuilder<ButtonEffectSumTextFields>& t);
};

} // namespace Tovra::Framework
