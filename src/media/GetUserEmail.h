#pragma once

#include "engine/core/Component.h"

// Shows the e-mail account of the device's owner in the text element of its object.
class GetUserEmail : public engine::Component {
public:
    static void Register(engine::TypeBuilder<GetUserEmail>& t);

protected:
    void Start() override;
};
