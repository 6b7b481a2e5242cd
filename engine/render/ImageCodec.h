#pragma once

#include "engine/render/Texture.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// PNG and JPEG in and out of memory and files (SDL2_image underneath).
class ImageCodec {
public:
    // Pictures beyond these are refused before decoding (memory safety for data from outside).
    static constexpr std::uint32_t kMaxSide = 16384;
    static constexpr std::uint32_t kMaxPixels = 64u * 1024u * 1024u;

    static std::vector<std::uint8_t> EncodePNG(const Texture& texture);
    // quality 1..100 (clamped). JPEG has no alpha: it is dropped and the colour kept as it is.
    static std::vector<std::uint8_t> EncodeJPG(const Texture& texture, int quality = 75);

    // PNG or JPEG bytes to an RGBA texture; empty optional (and a logged error) for anything else.
    static std::optional<Texture> Decode(std::span<const std::uint8_t> bytes);
    // Replaces the texture's size and pixels with the picture; on failure the texture is unchanged.
    static bool LoadImage(Texture& texture, std::span<const std::uint8_t> bytes);

    static std::optional<Texture> LoadFile(const std::string& path);
    // Written to a temporary file and renamed over the target, so a crash never leaves half a picture.
    static bool SavePNG(const Texture& texture, const std::string& path);
    static bool SaveJPG(const Texture& texture, const std::string& path, int quality = 75);

    // Writes bytes whole to path, owner-only, through Files::WriteAtomic. Shared by the screenshot code.
    static bool WriteFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes);
};

} // namespace engine
