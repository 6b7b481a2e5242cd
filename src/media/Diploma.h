#pragma once

#include "engine/core/Component.h"

#include <string>

namespace engine {
class Text;
}
struct DateTime;

// The diploma's name line (the signed-in user's first and last names) and, when it has one, its
// date line (the day it is shown, in words: "2 de marzo de 2026").
class Diploma : public engine::Component {
public:
    engine::Ref<engine::Text> nameLabel;
    engine::Ref<engine::Text> dateLabel;

    // "Nombre Apellido"; a missing part leaves no stray space.
    static std::string FullName();
    static std::string DateText(const DateTime& date);

    void Start() override;
    static void Register(engine::TypeBuilder<Diploma>& t);
};
