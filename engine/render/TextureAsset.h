#pragma once

#include "engine/core/Asset.h"
#include "engine/render/Texture.h"

namespace engine {

// A picture as a plain texture: made by code, or loaded from a PNG or JPEG of the content while
// the UI toolkit's sprites (which then own the picture files) are not linked in.
class TextureAsset : public Asset {
public:
    Texture texture;
    static void Register(TypeBuilder<TextureAsset>& t);
};

// An offscreen picture a camera renders into; after each frame its pixels are in `texture`, ready
// to be shown by an image or read by code.
class RenderTexture {
public:
    RenderTexture(int width, int height) : width(width), height(height), texture(width, height) {}
    int width;
    int height;
    Texture texture;
};

} // namespace engine
