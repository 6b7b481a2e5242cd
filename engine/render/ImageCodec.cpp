/*
 * Converts between textures and PNG or JPEG bytes through SDL_image, in memory or to and from
 * files. Encoding lends the texture's pixels to an SDL surface and lets the library write into a
 * byte vector through a custom stream. Decoding checks the format and the size in the header
 * first, then converts whatever was loaded to tightly packed RGBA pixels. Failures come back as an
 * empty vector, an empty optional or false, and the file functions build on those results.
 */
#include "engine/render/ImageCodec.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

namespace engine {

namespace {

void EnsureImageInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        int wanted = IMG_INIT_PNG | IMG_INIT_JPG;
        // IMG_Init returns the codecs that are ready, so both bits must be present. A missing
        // codec only logs a warning here, once; the other format can still be used.
        if ((IMG_Init(wanted) & wanted) != wanted)
            Log::Warning(std::string("ImageCodec: codec not available: ") + IMG_GetError());
    });
}

// An SDL stream that appends into a byte vector, so the savers can write into memory.
struct MemoryWriter {
    // Borrowed, as is the writer itself by the stream: both must outlive the SDL_RWops that points
    // at them.
    std::vector<std::uint8_t>* out;
    Sint64 position = 0;
};

Sint64 WriterSize(SDL_RWops* ops) {
    auto* w = static_cast<MemoryWriter*>(ops->hidden.unknown.data1);
    return static_cast<Sint64>(w->out->size());
}

Sint64 WriterSeek(SDL_RWops* ops, Sint64 offset, int whence) {
    auto* w = static_cast<MemoryWriter*>(ops->hidden.unknown.data1);
    Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? w->position : WriterSize(ops);
    // Seeking past the end is allowed; the next write grows the vector and the gap is filled with
    // zeros.
    Sint64 next = base + offset;
    if (next < 0) return SDL_SetError("seek before start");
    w->position = next;
    return next;
}

// The stream is for writing only, so reads report that nothing was read.
size_t WriterRead(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}

size_t WriterWrite(SDL_RWops* ops, const void* data, size_t size, size_t count) {
    auto* w = static_cast<MemoryWriter*>(ops->hidden.unknown.data1);
    size_t bytes = size * count;
    auto end = static_cast<size_t>(w->position) + bytes;
    // Grows only by what reaches past the end, since a saver may seek back to patch earlier bytes.
    // With 10 bytes stored and the position at 8, writing 4 overwrites two, grows the vector to 12
    // and leaves the position there.
    if (w->out->size() < end) w->out->resize(end);
    std::memcpy(w->out->data() + w->position, data, bytes);
    w->position = static_cast<Sint64>(end);
    // SDL2 expects the number of objects written, not the number of bytes.
    return count;
}

int WriterClose(SDL_RWops* ops) {
    // Frees only the stream object; the bytes stay in the caller's vector.
    SDL_FreeRW(ops);
    return 0;
}

SDL_RWops* OpenWriter(MemoryWriter& writer) {
    SDL_RWops* ops = SDL_AllocRW();
    if (!ops) return nullptr;
    ops->size = WriterSize;
    ops->seek = WriterSeek;
    ops->read = WriterRead;
    ops->write = WriterWrite;
    ops->close = WriterClose;
    ops->type = SDL_RWOPS_UNKNOWN;
    ops->hidden.unknown.data1 = &writer;
    return ops;
}

// A surface that borrows the texture's pixels (no copy); the savers only read it.
SDL_Surface* BorrowSurface(const Texture& texture) {
    // RGBA32 names the byte order R, G, B, A on any endianness, which matches Color32 in memory.
    // The rows have no padding, so the pitch is the width times 4. The texture must stay alive and
    // unchanged until the surface is freed.
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(texture.Bytes()), texture.Width(),
                                              texture.Height(), 32, texture.Width() * 4,
                                              SDL_PIXELFORMAT_RGBA32);
}

// Shared frame of both encoders. The save callback receives an open stream and must close it on
// every path, failures included, because nothing here does; it returns 0 on success.
template <typename Save>
std::vector<std::uint8_t> EncodeWith(const Texture& texture, const char* what, Save save) {
    std::vector<std::uint8_t> out;
    if (texture.Empty()) {
        Log::Error(std::string("ImageCodec: cannot encode an empty texture as ") + what);
        return out;
    }
    EnsureImageInit();
    SDL_Surface* surface = BorrowSurface(texture);
    if (!surface) {
        Log::Error(std::string("ImageCodec: ") + SDL_GetError());
        return out;
    }
    MemoryWriter writer{&out};
    SDL_RWops* ops = OpenWriter(writer);
    int rc = ops ? save(surface, ops) : -1;
    SDL_FreeSurface(surface);
    if (rc != 0) {
        Log::Error(std::string("ImageCodec: ") + what + " encoding failed: " + SDL_GetError());
        // A failed save may have written part of the image. Clearing it makes an empty result mean
        // failure, which SavePNG and SaveJPG depend on.
        out.clear();
    }
    return out;
}

// Reads a number stored with its high byte first: 0x01 0x02 gives 258. The caller must have
// checked that at + bytes lies within the data.
std::uint32_t BigEndian(std::span<const std::uint8_t> b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | b[at + i];
    return v;
}

// Width and height from the PNG or JPEG header, read before decoding so that a hostile header cannot
// make the decoder allocate gigabytes. Empty when the header does not say.
std::optional<std::pair<std::uint32_t, std::uint32_t>> HeaderSize(std::span<const std::uint8_t> b) {
    // A PNG has 8 signature bytes, then the first chunk's 4-byte length and its type at 12; width
    // and height follow at 16 and 20, hence the 24 bytes needed.
    if (b.size() >= 24 && b[0] == 0x89 && std::memcmp(&b[12], "IHDR", 4) == 0)
        return std::pair{BigEndian(b, 16, 4), BigEndian(b, 20, 4)};
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    std::size_t at = 2;
    // Walks the JPEG segments until one describes the frame. Every pass moves forward by at least
    // one byte, so the loop ends on any input.
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) return std::nullopt;
        std::uint8_t marker = b[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) { // markers without a length
            at += 2;
            continue;
        }
        std::size_t length = BigEndian(b, at + 2, 2);
        // C4, C8 and CC lie within the range of frame markers but do not start a frame, so their
        // bytes must not be read as a size.
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // After the marker come the length (2 bytes), the precision (1), the height at 5 and
            // the width at 7, so the width ends at 9.
            if (at + 9 > b.size()) return std::nullopt;
            return std::pair{BigEndian(b, at + 7, 2), BigEndian(b, at + 5, 2)};
        }
        // The stored length counts its own two bytes but not the two of the marker: a segment at 2
        // with length 16 puts the next one at 20.
        at += 2 + length;
    }
    return std::nullopt;
}

} // namespace

std::vector<std::uint8_t> ImageCodec::EncodePNG(const Texture& texture) {
    return EncodeWith(texture, "PNG",
                      [](SDL_Surface* s, SDL_RWops* ops) { return IMG_SavePNG_RW(s, ops, 1); });
}

std::vector<std::uint8_t> ImageCodec::EncodeJPG(const Texture& texture, int quality) {
    quality = std::clamp(quality, 1, 100);
    return EncodeWith(texture, "JPEG", [quality](SDL_Surface* s, SDL_RWops* ops) {
        // Converting copies colour without blending: alpha is simply dropped.
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
        if (!rgb) {
            // The saver below closes the stream itself (its third argument is 1), but it is not
            // reached on this path.
            SDL_RWclose(ops);
            return -1;
        }
        int rc = IMG_SaveJPG_RW(rgb, ops, 1, quality);
        SDL_FreeSurface(rgb);
        return rc;
    });
}

std::optional<Texture> ImageCodec::Decode(std::span<const std::uint8_t> bytes) {
    // The upper limit is there because SDL takes the size as an int.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        Log::Error("ImageCodec: no image data");
        return std::nullopt;
    }
    EnsureImageInit();
    // The stream reads the caller's bytes in place. Each early return below has to close it, until
    // IMG_Load_RW takes it over and closes it even when loading fails.
    SDL_RWops* src = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!src) return std::nullopt;
    if (!IMG_isPNG(src) && !IMG_isJPG(src)) {
        SDL_RWclose(src);
        Log::Error("ImageCodec: data is neither PNG nor JPEG");
        return std::nullopt;
    }
    if (auto size = HeaderSize(bytes)) {
        auto [w, h] = *size;
        if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide ||
            static_cast<std::uint64_t>(w) * h > static_cast<std::uint64_t>(kMaxPixels)) {
            SDL_RWclose(src);
            Log::Error("ImageCodec: image of " + std::to_string(w) + "x" + std::to_string(h) +
                       " is too large");
            return std::nullopt;
        }
    }
    SDL_Surface* loaded = IMG_Load_RW(src, 1);
    if (!loaded) {
        Log::Error(std::string("ImageCodec: cannot decode image: ") + IMG_GetError());
        return std::nullopt;
    }
    // The loader may return a palette, grey or RGB surface; after this each pixel is 4 bytes in
    // Color32's order.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        Log::Error(std::string("ImageCodec: cannot convert image: ") + SDL_GetError());
        return std::nullopt;
    }
    std::vector<Color32> pixels(static_cast<std::size_t>(rgba->w) * rgba->h);
    SDL_LockSurface(rgba);
    // Copies row by row because a surface's pitch may be larger than width times 4, while the
    // texture's rows are packed.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * rgba->w,
                    static_cast<const std::uint8_t*>(rgba->pixels) +
                        static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    Texture texture;
    texture.SetPixels(rgba->w, rgba->h, std::move(pixels));
    SDL_FreeSurface(rgba);
    return texture;
}

bool ImageCodec::LoadImage(Texture& texture, std::span<const std::uint8_t> bytes) {
    auto decoded = Decode(bytes);
    // The texture is changed only after a successful decode, so a bad image leaves the old picture
    // in place.
    if (!decoded) return false;
    int w = decoded->Width(), h = decoded->Height();
    std::vector<Color32> pixels = decoded->GetPixels();
    return texture.SetPixels(w, h, std::move(pixels));
}

std::optional<Texture> ImageCodec::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("ImageCodec: cannot open " + path);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto texture = Decode(bytes);
    // Decode knows nothing of the path, so this adds which file was at fault.
    if (!texture) Log::Error("ImageCodec: cannot load " + path);
    return texture;
}

bool ImageCodec::WriteFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::string error;
    if (Files::WriteAtomic(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, &error))
        return true;
    Log::Error("ImageCodec: " + error);
    return false;
}

bool ImageCodec::SavePNG(const Texture& texture, const std::string& path) {
    auto bytes = EncodePNG(texture);
    // Nothing is written when encoding failed, so a file already at that path is left as it was.
    return !bytes.empty() && WriteFileAtomic(path, bytes);
}

bool ImageCodec::SaveJPG(const Texture& texture, const std::string& path, int quality) {
    auto bytes = EncodeJPG(texture, quality);
    return !bytes.empty() && WriteFileAtomic(path, bytes);
}

} // namespace engine
