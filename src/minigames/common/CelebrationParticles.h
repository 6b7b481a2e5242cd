#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/TextureAsset.h"
#include "engine/ui/RawImage.h"

#include <memory>

// A second camera that films the celebration particles into a picture the UI shows, so they appear
// among the UI as one image.
class CelebrationParticles : public engine::Component {
public:
    engine::Ref<engine::RawImage> targetImage;
    std::shared_ptr<engine::RenderTexture> renderTexture;
    engine::Ref<engine::Camera> cachedCamera;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void Register(engine::TypeBuilder<CelebrationParticles>& t);
};
