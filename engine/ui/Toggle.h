#pragma once

#include "engine/ui/EnumNames.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

#include <functional>
#include <vector>

namespace engine {

class ToggleGroup;

// An on/off control: a click flips it (within its group's rules); its graphic (the check mark) shows
// while it is on.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    enum class ToggleTransition { None = 0, Fade = 1 };

    ToggleTransition toggleTransition = ToggleTransition::Fade;
    Ref<Graphic> graphic;
    std::vector<std::function<void(bool)>> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* g);

    void OnPointerClick(PointerEventData& e) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    static void Register(TypeBuilder<Toggle>& t);

private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);
    void ShowGraphic(bool instant);

    bool isOn_ = true;
    Ref<ToggleGroup> group_;
};

TOVRA_UI_ENUM_NAMES(Toggle::ToggleTransition, {"None", 0}, {"Fade", 1});

} // namespace engine
