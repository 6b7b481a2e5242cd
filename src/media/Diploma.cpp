/*
 * Joins the stored first and last names and writes them to the label once, at Start, so later
 * changes to the user data do not reach a label already filled.
 */
#include "media/Diploma.h"

#include "userdata/UserDataManager.h"

#include "engine/core/SceneObject.h"

#include "engine/ui/Text.h"

TOVRA_REGISTER_TYPE(Diploma, "Diploma");

void Diploma::Register(engine::TypeBuilder<Diploma>& t) {
    t.Base<engine::Component>();
    t.Setting("nameLabel", &Diploma::nameLabel);
}

std::string Diploma::FullName() {
    std::string first = UserDataManager::GetStringForkey("Usuario.Nombre", "");
    std::string last = UserDataManager::GetStringForkey("Usuario.Apellido", "");
    // With one part empty the sum is just the other; with both empty the label is blank.
    if (first.empty() || last.empty()) return first + last;
    return first + " " + last;
}

void Diploma::Start() {
    if (nameLabel) nameLabel->text = FullName();
}
