#pragma once

#include "engine/core/Component.h"

#include <string>

namespace Quarn::Framework::Localization {

// Keeps the text element on its scene object showing the text of key in sheet, in the current
// language, from its first frame on and after every language switch.
class UILocalize : public engine::Component {
public:
    std::string key;
    std::string sheet;

    void UpdateLabel();
    std::string GetLocalizedString() const;

    void Start() override;
    void OnDestroy() override;

    static void Register(engine::TypeBuilder<UILocalize>& t);

private:
    int subscription_ = 0;
};

} // namespace Quarn::Framework::Localization
