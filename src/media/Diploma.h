#pragma once

#include "engine/core/Component.h"

namespace engine {
class Text;
}

// The diploma's name line: the signed-in user's first and last names.
class Diploma : public engine::Component {
public:
    engine::Ref<engine::Text> nameLabel;

    // "Nombre Apellido"; a missing part leaves no stray space.
    static std::string FullName();

    void Start() override;
    static void Register(engine::TypeBuilder<Diploma>& t);
};
