#include "engine/render/TextureAsset.h"

namespace engine {

TOVRA_REGISTER_TYPE(TextureAsset, "engine.render.TextureAsset");

// Picture files load as sprites (engine/render/Sprite.h); a texture asset is made by code.
void TextureAsset::Register(TypeBuilder<TextureAsset>&) {}

} // namespace engine
