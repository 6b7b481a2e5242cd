/*
 * Sprites get their texture by one of two routes. A bare picture file goes through LoadPicture,
 * which decodes it and wraps it with FromTexture; a described sprite has its settings filled in
 * first, then Loaded decodes the picture that image names. TextureRect later settles the shown
 * part from rect and the texture.
 */
#include "engine/render/Sprite.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/ImageCodec.h"

namespace engine {

TOVRA_REGISTER_TYPE(Sprite, "engine.render.Sprite");

namespace {

std::shared_ptr<Asset> LoadPicture(const std::string& fullPath, std::type_index wanted) {
    // Checked before decoding, so a request for another asset type gets null without a file read
    // or a logged error.
    if (wanted != typeid(Sprite) && wanted != typeid(Asset)) return nullptr;
    auto texture = ImageCodec::LoadFile(fullPath);
    if (!texture) {
        Log::Error("Cannot read the picture " + fullPath);
        return nullptr;
    }
    return Sprite::FromTexture(std::make_shared<Texture>(std::move(*texture)));
}

// Pictures in scenes are UI sprites unless something else claims the extension.
[[maybe_unused]] const bool registered = [] {
    for (const char* ext : {"png", "jpg", "jpeg"})
        Resources::RegisterLoader(ext, LoadPicture);
    return true;
}();

} // namespace

void Sprite::Register(TypeBuilder<Sprite>& t) {
    t.Setting("image", &Sprite::image);
    t.Setting("rect", &Sprite::rect);
    t.Setting("borderLeftBottom", &Sprite::borderLeftBottom);
    t.Setting("borderRightTop", &Sprite::borderRightTop);
    t.Setting("pixelsPerUnit", &Sprite::pixelsPerUnit);
    t.AfterDeserialize(&Sprite::Loaded);
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    return s;
}

void Sprite::Loaded() {
    if (image.empty()) return;
    // Read directly: this runs while the resource cache is loading this very sprite.
    auto picture =
        image.find("..") == std::string::npos ? ImageCodec::LoadFile(Content::PathOf(image)) : std::nullopt;
    // A path containing ".." also ends here, unread; texture keeps its earlier value.
    if (!picture) {
        Log::Error("Sprite: picture '" + image + "' not found");
        return;
    }
    texture = std::make_shared<Texture>(std::move(*picture));
}

Rect Sprite::TextureRect() const {
    // Both sides must be positive: a 32x0 rect counts as unset, so a 64x48 texture gives {0, 0,
    // 64, 48}. A set rect is returned unclamped.
    if (rect.width > 0 && rect.height > 0) return rect;
    if (!texture) return {};
    return {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
}

bool Sprite::HasBorder() const {
    return borderLeftBottom.x > 0 || borderLeftBottom.y > 0 || borderRightTop.x > 0 || borderRightTop.y > 0;
}

} // namespace engine
