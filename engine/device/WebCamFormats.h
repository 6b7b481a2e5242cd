#pragma once

#include "engine/device/WebCamDevice.h"

#include <cstdint>
#include <span>

namespace engine {

// Camera pixel formats to RGBA.
struct WebCamFormats {
    // Packed 4:2:2 (Y0 U Y1 V), BT.601 limited range. `stride` is the bytes per row (0: 2 * width).
    // False when the buffer is too short for the picture, or width is odd.
    static bool YuyvToRgba(std::span<const std::uint8_t> bytes, int width, int height, int stride,
                           WebCamFrame& frame);
    // One Motion-JPEG picture. Cameras often leave out the Huffman tables, which then are the
    // standard ones; they are put back before decoding.
    static bool MjpegToRgba(std::span<const std::uint8_t> bytes, WebCamFrame& frame);
};

} // namespace engine
