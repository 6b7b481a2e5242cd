#include "interaction/RaycastMask.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"

#include <cmath>

TOVRA_REGISTER_TYPE(RaycastMask, "RaycastMask");

void RaycastMask::Register(engine::TypeBuilder<RaycastMask>& t) {
    t.Base<engine::Component>();
}

void RaycastMask::Awake() {
    if (auto* image = gameObject()->GetComponent<engine::Image>()) cachedSprite = image->sprite;
}

bool RaycastMask::IsRaycastLocationValid(engine::Vector2 canvasPoint, const engine::Camera*) {
    // A mask that failed once has gone for good; until the end of the frame removes it, it lets hits
    // through as if it were not there.
    if (dropped_) return true;
    engine::SceneObject* obj = gameObject();
    const engine::RectTransform* rt = obj->rectTransform();
    const engine::Texture* texture = cachedSprite ? cachedSprite->texture.get() : nullptr;
    if (!texture || texture->Empty() || !rt) {
        const char* why = !cachedSprite ? "the image on this object has no sprite"
                          : !rt         ? "the object has no rect transform"
                                        : "the sprite has no pixels";
        engine::Log::Error(std::string(kUnreadableError) + " (" + why + ", on \"" + obj->Path() + "\")");
        dropped_ = true;
        SetEnabled(false);
        engine::Destroy(this);
        return false;
    }

    const engine::Vector2 local = engine::UiLayout::ScreenToLocal(obj, canvasPoint);
    const engine::Vector2 size = engine::UiLayout::Size(obj);
    if (size.x <= 0 || size.y <= 0) return false;
    // From the rectangle's bottom-left corner, 0..1 across it.
    const float nx = (local.x + rt->pivot.x * size.x) / size.x;
    const float ny = (local.y + rt->pivot.y * size.y) / size.y;

    // The sprite's part of the texture, counted from the bottom as the fractions are; the pixels
    // themselves are stored from the top.
    const engine::Rect r = cachedSprite->TextureRect();
    const float bottom = static_cast<float>(texture->Height()) - (r.y + r.height);
    const int column = static_cast<int>(std::floor(r.x + r.width * nx));
    const int rowFromBottom = static_cast<int>(std::floor(bottom + r.height * ny));
    const int row = texture->Height() - 1 - rowFromBottom;
    return texture->GetPixel(column, row).a > 0;
}
