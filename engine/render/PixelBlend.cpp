/*
 * Blends rows of 32-bit pixels: BlendOver lays a source row over a destination, FillOver one
 * colour. Both pass the row to the AVX2 loop when HasAvx2 allows and to the SSE2 loop otherwise.
 * AVX2 works in groups of eight and hands its remainder to SSE2, which works in fours and leaves
 * the last pixels to OverOne or FillOne. One row can therefore pass through all three forms, so a
 * change to the arithmetic must be made in each, or the end of a row would differ from its start.
 * The two operations are not interchangeable: the copy truncates, the fill rounds.
 */
#include "engine/render/PixelBlend.h"

#include <immintrin.h>

namespace engine::pixels {
namespace {

// The scalar forms, which the vector ones match bit for bit (and which finish their rows).

// SDL's blend of an unscaled copy: each channel (alpha counting the source as 255) is
// (s * a >> 8) + (d * (255 - a) >> 8); a source of alpha 0 or 255 leaves or replaces the pixel.
inline std::uint32_t OverOne(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24;
    // Both shortcuts change the result, not just the speed: at alpha 255 the formula below would
    // turn a channel of 200 into 200 * 255 >> 8 = 199, and at alpha 0 it would lower a destination
    // of 200 the same way.
    if (a == 0) return d;
    if (a == 255) return s;
    const std::uint32_t ia = 255 - a;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t sc = shift == 24 ? 255 : (s >> shift) & 255, dc = (d >> shift) & 255;
        // A channel cannot carry into its neighbour: s * a + d * (255 - a) is at most 65025, so
        // the sum is at most 254. Source 200 at alpha 128 over 100 gives 100 + 49 = 149. Alpha
        // loses a little too: over an opaque pixel it becomes 127 + 126 = 253.
        out |= (((sc * a) >> 8) + ((dc * ia) >> 8)) << shift;
    }
    return out;
}

// Rounded division by 255, exact over the range used here.
inline std::uint32_t Div255(std::uint32_t v) {
    // Holds for v from 0 to 255 * 255. For 12700 (49.8 times 255) it gives (12828 + 50) >> 8 = 50,
    // where truncation would give 49.
    return (v + 128 + ((v + 128) >> 8)) >> 8;
}

struct FillColour {
    std::uint32_t premultiplied[4]; // b, g, r, a channels times alpha, in memory order
    std::uint32_t inverse;          // 255 - alpha
};

// Needs no shortcut for the extremes: alpha 0 returns the pixel as it was, alpha 255 returns the
// colour, and an opaque destination stays opaque because its alpha sum is always 65025.
inline std::uint32_t FillOne(std::uint32_t p, const FillColour& c) {
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i)
        out |= Div255(c.premultiplied[i] + ((p >> (8 * i)) & 255) * c.inverse) << (8 * i);
    return out;
}

// ---- SSE2: four pixels at a time, each channel in a 16-bit lane ----

void BlendOverSse2(std::uint32_t* dst, const std::uint32_t* src, int count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i all = _mm_set1_epi16(255);
    // Alpha lanes of the source count as 255 in the product.
    const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        // Unaligned loads and stores, because a row may start at any pixel of the frame.
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i alpha32 = _mm_srli_epi32(s, 24);
        const __m128i isZero = _mm_cmpeq_epi32(alpha32, _mm_setzero_si128());
        const __m128i isFull = _mm_cmpeq_epi32(alpha32, _mm_set1_epi32(255));
        if (_mm_movemask_epi8(_mm_or_si128(isZero, isFull)) == 0xFFFF) {
            // Every pixel either untouched or replaced: the common case of opaque pictures.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                             _mm_or_si128(_mm_and_si128(isFull, s), _mm_andnot_si128(isFull, d)));
            continue;
        }
        // Spread each pixel's alpha over its four lanes.
        __m128i a = _mm_or_si128(alpha32, _mm_slli_epi32(alpha32, 16));
        a = _mm_or_si128(a, _mm_slli_epi32(a, 8)); // a in every byte of the pixel
        auto half = [&](__m128i s8, __m128i d8, __m128i a8) {
            // OR-ing with 255 gives 255 whatever the source alpha was, and the zeros in alphaLanes
            // leave the colour lanes alone.
            const __m128i s16 = _mm_or_si128(s8, alphaLanes); // the alpha lane becomes 255
            const __m128i a16 = a8;
            const __m128i ia16 = _mm_sub_epi16(all, a16);
            // Products reach 65025, which fits a lane only as an unsigned number, so the shift
            // must be the logical one; an arithmetic shift would smear the top bit.
            const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(s16, a16), 8);
            const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(d8, ia16), 8);
            return _mm_add_epi16(hi, lo);
        };
        const __m128i sLo = _mm_unpacklo_epi8(s, zero), sHi = _mm_unpackhi_epi8(s, zero);
        const __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
        const __m128i aLo = _mm_unpacklo_epi8(a, zero), aHi = _mm_unpackhi_epi8(a, zero);
        // Low and high halves go back in the order they were unpacked, and no lane exceeds 254, so
        // the saturating pack never clips.
        __m128i out = _mm_packus_epi16(half(sLo, dLo, aLo), half(sHi, dHi, aHi));
        // A mixed group still holds pixels of alpha 255 or 0, for which the formula is one too
        // low; these two selects put back the exact source or destination, as OverOne does.
        out = _mm_or_si128(_mm_and_si128(isFull, s), _mm_andnot_si128(isFull, out));
        out = _mm_or_si128(_mm_and_si128(isZero, d), _mm_andnot_si128(isZero, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
    for (; i < count; ++i)
        dst[i] = OverOne(src[i], dst[i]);
}

void FillOverSse2(std::uint32_t* dst, int count, const FillColour& c) {
    const __m128i zero = _mm_setzero_si128();
    // The rounding 128 is added here once instead of per pixel. Values above 32767 turn negative
    // as short but keep their bits, and the lane arithmetic treats them as unsigned.
    const __m128i pre = _mm_set_epi16(
        static_cast<short>(c.premultiplied[3] + 128), static_cast<short>(c.premultiplied[2] + 128),
        static_cast<short>(c.premultiplied[1] + 128), static_cast<short>(c.premultiplied[0] + 128),
        static_cast<short>(c.premultiplied[3] + 128), static_cast<short>(c.premultiplied[2] + 128),
        static_cast<short>(c.premultiplied[1] + 128), static_cast<short>(c.premultiplied[0] + 128));
    const __m128i ia = _mm_set1_epi16(static_cast<short>(c.inverse));
    auto half = [&](__m128i d16) {
        const __m128i v = _mm_add_epi16(_mm_mullo_epi16(d16, ia), pre); // v + 128, below 65536
        // The second sum fits as well: the largest v is 65153, and 65153 + 254 = 65407.
        return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
    };
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i out =
            _mm_packus_epi16(half(_mm_unpacklo_epi8(d, zero)), half(_mm_unpackhi_epi8(d, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
    for (; i < count; ++i)
        dst[i] = FillOne(dst[i], c);
}

// ---- AVX2: the same, eight pixels at a time (the unpacks and packs work within each 128-bit half,
// so the lanes come back where they were) ----

#define TOVRA_AVX2 __attribute__((target("avx2")))

// Carries the avx2 target itself, since its intrinsics need it unless the whole build enables
// AVX2.
TOVRA_AVX2 inline __m256i BlendHalfAvx2(__m256i s8, __m256i d8, __m256i a16) {
    const __m256i all = _mm256_set1_epi16(255);
    const __m256i alphaLanes = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
    const __m256i s16 = _mm256_or_si256(s8, alphaLanes);
    const __m256i ia16 = _mm256_sub_epi16(all, a16);
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(s16, a16), 8),
                            _mm256_srli_epi16(_mm256_mullo_epi16(d8, ia16), 8));
}

TOVRA_AVX2 void BlendOverAvx2(std::uint32_t* dst, const std::uint32_t* src, int count) {
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i alpha32 = _mm256_srli_epi32(s, 24);
        const __m256i isZero = _mm256_cmpeq_epi32(alpha32, zero);
        const __m256i isFull = _mm256_cmpeq_epi32(alpha32, _mm256_set1_epi32(255));
        // All 32 mask bits set read as -1 in the signed result.
        if (_mm256_movemask_epi8(_mm256_or_si256(isZero, isFull)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_blendv_epi8(d, s, isFull));
            continue;
        }
        __m256i a = _mm256_or_si256(alpha32, _mm256_slli_epi32(alpha32, 16));
        a = _mm256_or_si256(a, _mm256_slli_epi32(a, 8));
        __m256i out =
            _mm256_packus_epi16(BlendHalfAvx2(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero),
                                              _mm256_unpacklo_epi8(a, zero)),
                                BlendHalfAvx2(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero),
                                              _mm256_unpackhi_epi8(a, zero)));
        // blendv takes the second operand where the mask is set. No pixel is in both masks, so the
        // order of these two lines does not matter.
        out = _mm256_blendv_epi8(out, s, isFull);
        out = _mm256_blendv_epi8(out, d, isZero);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    // Up to seven pixels remain: a row of 15 is done as 8 here, then 4 and 3 in the SSE2 routine.
    BlendOverSse2(dst + i, src + i, count - i);
}

TOVRA_AVX2 inline __m256i FillHalfAvx2(__m256i d16, __m256i ia, __m256i pre) {
    const __m256i v = _mm256_add_epi16(_mm256_mullo_epi16(d16, ia), pre);
    return _mm256_srli_epi16(_mm256_add_epi16(v, _mm256_srli_epi16(v, 8)), 8);
}

TOVRA_AVX2 void FillOverAvx2(std::uint32_t* dst, int count, const FillColour& c) {
    const __m256i zero = _mm256_setzero_si256();
    const short p0 = static_cast<short>(c.premultiplied[0] + 128),
                p1 = static_cast<short>(c.premultiplied[1] + 128),
                p2 = static_cast<short>(c.premultiplied[2] + 128),
                p3 = static_cast<short>(c.premultiplied[3] + 128);
    const __m256i pre = _mm256_set_epi16(p3, p2, p1, p0, p3, p2, p1, p0, p3, p2, p1, p0, p3, p2, p1, p0);
    const __m256i ia = _mm256_set1_epi16(static_cast<short>(c.inverse));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_packus_epi16(FillHalfAvx2(_mm256_unpacklo_epi8(d, zero), ia, pre),
                                                FillHalfAvx2(_mm256_unpackhi_epi8(d, zero), ia, pre)));
    }
    FillOverSse2(dst + i, count - i, c);
}

#undef TOVRA_AVX2

// The processor is asked once and the answer kept. The AVX2 routines may run only after this
// returned true; elsewhere they would stop on an illegal instruction.
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

} // namespace

void BlendOver(std::uint32_t* dst, const std::uint32_t* src, int count) {
    if (count <= 0) return;
    if (HasAvx2())
        BlendOverAvx2(dst, src, count);
    else
        BlendOverSse2(dst, src, count);
}

void FillOver(std::uint32_t* dst, int count, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    if (count <= 0) return;
    const std::uint32_t alpha = a;
    // The order b, g, r, a follows the bytes of an ARGB8888 pixel in memory, lowest first. Red 200
    // at alpha 128 is stored as 25600 with inverse 127; over 100 that makes 38300, which rounds to
    // 150.
    FillColour c{{b * alpha, g * alpha, r * alpha, 255 * alpha}, 255 - alpha};
    if (HasAvx2())
        FillOverAvx2(dst, count, c);
    else
        FillOverSse2(dst, count, c);
}

// Asks the same cached check as the two routines above, so the name matches the path they take.
// The string is a literal and must not be freed.
const char* VectorUnit() {
    return HasAvx2() ? "avx2" : "sse2";
}

} // namespace engine::pixels
