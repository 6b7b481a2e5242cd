#pragma once

#include <cstdint>

namespace engine::pixels {

// Rows of ARGB8888 pixels (alpha in the top byte), as the software renderer's frame holds them.
// Each routine gives exactly the pixels SDL's software renderer gives for the same operation, and
// runs on the widest vector unit the processor has (SSE2 always, AVX2 where present).

// Straight-alpha source over the destination, as SDL blends an unscaled copy.
void BlendOver(std::uint32_t* dst, const std::uint32_t* src, int count);
// One colour at alpha a over the destination, rounded to the nearest value.
void FillOver(std::uint32_t* dst, int count, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

// Which vector unit runs them ("avx2" or "sse2"), for benchmarks and diagnostics.
const char* VectorUnit();

} // namespace engine::pixels
