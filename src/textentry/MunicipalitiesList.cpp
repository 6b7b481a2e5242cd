#include "textentry/MunicipalitiesList.h"

#include "core/TovraApp.h"
#include "core/TovraSettings.h"
#include "textentry/CustomInputField.h"
#include "textentry/TextButton.h"
#include "textentry/UIKeyboard.h"
#include "textentry/Utf8Chars.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace Tovra::Framework {

TOVRA_REGISTER_TYPE(MunicipalitiesList, "Tovra.Framework.MunicipalitiesList");

void MunicipalitiesList::Register(engine::TypeBuilder<MunicipalitiesList>& t) {
    t.Setting("inputField", &MunicipalitiesList::inputField);
    t.Setting("textButtonTemplate", &MunicipalitiesList::textButtonTemplate);
    t.Setting("textButtonsRoot", &MunicipalitiesList::textButtonsRoot);
    t.Setting("maxTextButtons", &MunicipalitiesList::maxTextButtons);
}

namespace {

std::string Upper(const std::string& s) {
    auto chars = Utf8Chars::Decode(s);
    for (char32_t& c : chars)
        c = Utf8Chars::ToUpper(c);
    return Utf8Chars::Encode(chars);
}

std::string Lower(const std::string& s) {
    auto chars = Utf8Chars::Decode(s);
    for (char32_t& c : chars)
        c = Utf8Chars::ToLower(c);
    return Utf8Chars::Encode(chars);
}

} // namespace

// Works on lower-case letters, so Matches lowers a name before calling it: "Ávila" becomes
// "ávila", then "avila", and is raised to "AVILA" for the comparison.
std::string MunicipalitiesList::RevomeAccents(const std::string& s) {
    auto chars = Utf8Chars::Decode(s);
    for (char32_t& c : chars) {
        switch (c) {
        case U'á':
            c = U'a';
            break;
        case U'é':
            c = U'e';
            break;
        case U'í':
            c = U'i';
            break;
        case U'ó':
            c = U'o';
            break;
        case U'ú':
            c = U'u';
            break;
        case U'ñ':
            c = U'n';
            break;
        default:
            break;
        }
    }
    return Utf8Chars::Encode(chars);
}

std::vector<std::string> MunicipalitiesList::Matches(const std::vector<std::string>& names,
                                                     const std::string& typed) {
    const std::string wanted = Upper(typed);
    std::vector<std::string> out;
    for (const std::string& name : names) {
        // Names holding an asterisk are left out here, so they can neither be suggested nor enable
        // Enter.
        if (name.find('*') != std::string::npos) continue;
        // Empty typed text is a prefix of anything, so it matches the whole remaining list;
        // OnCharInput then cuts that down to the button limit.
        if (!Upper(RevomeAccents(Lower(name))).starts_with(wanted)) continue;
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    }
    return out;
}

void MunicipalitiesList::OnEnable() {
    // Zero stands for no listener, which keeps a repeated enable from adding a second one. The
    // callback captures this object, so OnDisable has to remove it.
    if (listenerId == 0)
        listenerId = UIKeyboard::AddCharInputListener([this](char32_t c) { OnCharInput(c); });
}

void MunicipalitiesList::OnDisable() {
    if (listenerId != 0) UIKeyboard::RemoveCharInputListener(listenerId);
    listenerId = 0;
}

void MunicipalitiesList::Start() {
    LoadMunicipalities();
}

void MunicipalitiesList::LoadMunicipalities() {
    if (municipalitiesLoaded) return;
    municipalitiesLoaded = true;
    const TovraSettings* settings = Managers::TovraApp::LoadedSettings();
    if (!settings) {
        engine::Log::Error("MunicipalitiesList on '" + name() + "' found no settings; no suggestions.");
        return;
    }
    cachedMunicipalities = settings->GetMunicipalities();
}

void MunicipalitiesList::OnCharInput(char32_t) {
    CustomInputField* field = inputField.get();
    // The keyboard is shared: characters typed into another field are none of this list's business.
    if (!field || UIKeyboard::currentInputField() != field) return;
    LoadMunicipalities();
    const std::string& typed = field->text();
    const std::vector<std::string> matches = Matches(cachedMunicipalities, typed);

    // The column is rebuilt from nothing for each character. A button that has already been
    // destroyed elsewhere gives a null reference and is skipped.
    for (auto& b : textButtons)
        if (engine::SceneObject* o = b.get()) engine::Destroy(o);
    textButtons.clear();

    // A negative limit is raised to 0 before the cast; as an unsigned size, -1 would become a huge
    // number and lift the limit.
    const std::size_t shown = std::min(matches.size(), static_cast<std::size_t>(std::max(0, maxTextButtons)));
    float nextY = 0;
    for (std::size_t i = 0; i < shown; ++i) {
        engine::SceneObject* button = engine::Instantiate(textButtonTemplate, textButtonsRoot.get());
        if (!button) {
            engine::Log::Error("MunicipalitiesList on '" + name() + "' has no suggestion template.");
            // Leaves the loop and not the method, so that Enter is still updated below.
            break;
        }
        button->transform().localScale = {1, 1, 1};
        if (auto* tb = button->GetComponent<TextButton>()) tb->inputField = inputField;
        if (auto* label = button->GetComponentInChildren<engine::Text>(true)) label->text = matches[i];
        // The root has no layout of its own: suggestions stand one under the other from its top.
        if (auto* rect = button->rectTransform()) {
            rect->anchoredPosition.y = nextY;
            // With buttons 40 high the positions run 0, -40, -80. A button without a rect takes no
            // space in the column.
            nextY -= rect->sizeDelta.y;
        }
        textButtons.emplace_back(button);
    }

    // Searches the full list of matches, not just the names shown: with six matches and four
    // buttons, typing the fifth name exactly still enables Enter. The comparison is exact, so
    // "TOLEDO" brings up "Toledo" but leaves Enter off.
    if (std::find(matches.begin(), matches.end(), typed) != matches.end())
        UIKeyboard::EnableEnter();
    else
        UIKeyboard::DisableEnter();
}

} // namespace Tovra::Framework
