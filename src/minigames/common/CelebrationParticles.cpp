/*
 * Redirects the camera on the same object into a screen-sized render texture and hands that
 * texture to a UI image. Awake finds the camera and makes the image transparent, Start creates the
 * texture and connects both ends, and OnDestroy disconnects them. Start relies on the camera
 * reference Awake stored.
 */
#include "minigames/common/CelebrationParticles.h"

#include "engine/core/Log.h"
#include "engine/device/Screen.h"

TOVRA_REGISTER_TYPE(CelebrationParticles, "CelebrationParticles");

void CelebrationParticles::Register(engine::TypeBuilder<CelebrationParticles>& t) {
    t.Base<engine::Component>();
    t.Setting("targetImage", &CelebrationParticles::targetImage);
}

void CelebrationParticles::Awake() {
    if (auto* cam = GetComponent<engine::Camera>()) cachedCamera = engine::Ref<engine::Camera>(cam);
    // Nothing shows until the camera has a picture to give.
    if (auto* image = targetImage.get()) image->color = engine::Color{1, 1, 1, 0};
}

void CelebrationParticles::Start() {
    auto* cam = cachedCamera.get();
    auto* image = targetImage.get();
    if (!cam || !image) {
        engine::Log::Warning("CelebrationParticles on " + name() + " needs a camera and a target image");
        return;
    }
    // The engine draws in 2D: the target needs no depth buffer of its own.
    renderTexture =
        std::make_shared<engine::RenderTexture>(engine::Screen::width(), engine::Screen::height());
    cam->targetTexture = renderTexture;
    // Points at the texture inside the render texture but shares ownership of the whole, so the
    // image keeps it alive.
    image->texture = std::shared_ptr<engine::Texture>(renderTexture, &renderTexture->texture);
    image->color = engine::Color::White();
}

void CelebrationParticles::OnDestroy() {
    // Clears an end only while it still holds this texture.
    if (auto* cam = cachedCamera.get())
        if (cam->targetTexture == renderTexture) cam->targetTexture.reset();
    if (auto* image = targetImage.get())
        if (renderTexture && image->texture.get() == &renderTexture->texture) image->texture.reset();
}
