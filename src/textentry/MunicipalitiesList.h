#pragma once

#include "engine/core/Component.h"
#include "engine/core/Template.h"

#include <string>
#include <vector>

namespace Tovra::Framework {

class CustomInputField;

// Suggestions under the municipality field: while the user types on the on-screen keyboard, buttons
// list the municipalities whose names begin with the typed text (accents ignored); pressing one puts
// it in the field. Enter stays usable only while the field holds an exact municipality name.
class MunicipalitiesList : public engine::Component {
public:
    engine::Ref<CustomInputField> inputField;
    // A scene object with a TextButton.
    engine::TemplateRef textButtonTemplate;
    engine::Ref<engine::SceneObject> textButtonsRoot;
    int maxTextButtons = 4;

    // Rebuilds the suggestions from the field's text (the character is already in it).
    void OnCharInput(char32_t c);

    // á, é, í, ó, ú and ñ (lower case) become a, e, i, o, u and n; the rest is left as it is.
    static std::string RevomeAccents(const std::string& s);
    // The names in list order that begin with the typed text once accents are gone and case is
    // ignored, each once, none with "*".
    static std::vector<std::string> Matches(const std::vector<std::string>& names, const std::string& typed);

    const std::vector<engine::Ref<engine::SceneObject>>& shownButtons() const { return textButtons; }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    static void Register(engine::TypeBuilder<MunicipalitiesList>& t);

private:
    void LoadMunicipalities();

    std::vector<engine::Ref<engine::SceneObject>> textButtons;
    std::vector<std::string> cachedMunicipalities;
    bool municipalitiesLoaded = false;
    int listenerId = 0;
};

} // namespace Tovra::Framework
