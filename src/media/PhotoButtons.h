#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"

// What the photo screen's buttons and picture are, for the scene to wire; no behaviour of its own.
class PhotoButtons : public engine::Component {
public:
    engine::Ref<engine::Button> photoButton;
    engine::Ref<engine::Button> frameButton;
    engine::Ref<engine::RawImage> photo;
    float scale = 1;

    static void Register(engine::TypeBuilder<PhotoButtons>& t);
};
