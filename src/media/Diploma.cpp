#include "media/Diploma.h"

#include "userdata/DateTimeUtils.h"
#include "userdata/UserDataManager.h"

#include "engine/core/SceneObject.h"

#include "engine/ui/Text.h"

TOVRA_REGISTER_TYPE(Diploma, "Diploma");

void Diploma::Register(engine::TypeBuilder<Diploma>& t) {
    t.Base<engine::Component>();
    t.Setting("nameLabel", &Diploma::nameLabel);
    t.Setting("dateLabel", &Diploma::dateLabel);
}

std::string Diploma::FullName() {
    std::string first = UserDataManager::GetStringForkey("Usuario.Nombre", "");
    std::string last = UserDataManager::GetStringForkey("Usuario.Apellido", "");
    // With one part empty the sum is just the other; with both empty the label is blank.
    if (first.empty() || last.empty()) return first + last;
    return first + " " + last;
}

std::string Diploma::DateText(const DateTime& date) {
    static const char* const kMonths[] = {"enero",      "febrero", "marzo",     "abril",
                                          "mayo",       "junio",   "julio",     "agosto",
                                          "septiembre", "octubre", "noviembre", "diciembre"};
    if (date.month < 1 || date.month > 12) return {};
    return std::to_string(date.day) + " de " + kMonths[date.month - 1] + " de " + std::to_string(date.year);
}

void Diploma::Start() {
    if (nameLabel) nameLabel->text = FullName();
    if (dateLabel) dateLabel->text = DateText(DateTime::Now());
}
