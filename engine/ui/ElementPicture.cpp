/*
 * While enabled, the component keeps a step on its camera that draws the element's subtree into
 * the camera's target texture. Enabling reuses a texture of matching size or makes one; disabling
 * removes the step.
 */
#include "engine/ui/ElementPicture.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/TextureAsset.h"
#include "engine/ui/UiRenderer.h"

#include <memory>

namespace engine {

TOVRA_REGISTER_TYPE(ElementPicture, "engine.ui.ElementPicture");

void ElementPicture::Register(TypeBuilder<ElementPicture>& t) {
    t.Base<Component>();
    t.Setting("camera", &ElementPicture::camera);
    t.Setting("width", &ElementPicture::width);
    t.Setting("height", &ElementPicture::height);
}

void ElementPicture::OnEnable() {
    if (!camera || width <= 0 || height <= 0) return;
    auto& target = camera->targetTexture;
    if (!target || target->width != width || target->height != height)
        target = std::make_shared<RenderTexture>(width, height);
    // The step captures a Ref, so it draws nothing once the component is gone.
    Ref<ElementPicture> self(this);
    // Remembered separately because `camera` may be reassigned before OnDisable.
    drawnBy_ = camera;
    step_ = camera->AddTargetStep(
        [self](Renderer& renderer) {
            if (self) UiRenderer::DrawElement(renderer, self->gameObject(), self->width, self->height);
        },
        this);
}

void ElementPicture::OnDisable() {
    if (drawnBy_) drawnBy_->RemoveTargetStep(step_);
    drawnBy_ = Ref<Camera>();
    step_ = 0;
}

} // namespace engine
