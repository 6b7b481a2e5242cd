#include "engine/render/TextureAsset.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/ImageCodec.h"

namespace engine {

TOVRA_REGISTER_TYPE(TextureAsset, "engine.render.TextureAsset");

void TextureAsset::Register(TypeBuilder<TextureAsset>&) {
#if !__has_include("engine/ui/Sprite.h")
    // Pictures load as plain textures until the UI toolkit's sprites claim the picture files.
    auto load = [](const std::string& fullPath, std::type_index) -> std::shared_ptr<Asset> {
        auto picture = ImageCodec::LoadFile(fullPath);
        if (!picture) {
            Log::Error("Cannot read the picture " + fullPath);
            return nullptr;
        }
        auto a = std::make_shared<TextureAsset>();
        a->texture = std::move(*picture);
        return a;
    };
    Resources::RegisterLoader("png", load);
    Resources::RegisterLoader("jpg", load);
    Resources::RegisterLoader("jpeg", load);
#endif
}

} // namespace engine
