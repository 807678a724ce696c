#include "stream/mono_mix.h"

#include <windows.h>

#include <emmintrin.h>

namespace {

void mixScalar(const uint32_t* frames, uint32_t count, int16_t* mono) {
    for (uint32_t i = 0; i < count; ++i)
        mono[i] = mixFrameToMono(frames[i]);
}

// Eight frames per step: pmaddwd adds each frame's two samples into 32 bits
// exactly, the shift floors, and the pack cannot saturate since every mixed
// value fits in 16 bits.
__attribute__((target("sse2"))) void mixSse2(const uint32_t* frames, uint32_t count,
                                             int16_t* mono) {
    const __m128i ones = _mm_set1_epi16(1);
    uint32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i* in = reinterpret_cast<const __m128i*>(frames + i);
        const __m128i a = _mm_srai_epi32(_mm_madd_epi16(_mm_loadu_si128(in), ones), 1);
        const __m128i b = _mm_srai_epi32(_mm_madd_epi16(_mm_loadu_si128(in + 1), ones), 1);
        const __m128i c = _mm_srai_epi32(_mm_madd_epi16(_mm_loadu_si128(in + 2), ones), 1);
        const __m128i d = _mm_srai_epi32(_mm_madd_epi16(_mm_loadu_si128(in + 3), ones), 1);
        __m128i* out = reinterpret_cast<__m128i*>(mono + i);
        _mm_storeu_si128(out, _mm_packs_epi32(a, b));
        _mm_storeu_si128(out + 1, _mm_packs_epi32(c, d));
    }
    for (; i + 8 <= count; i += 8) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames + i + 4));
        const __m128i lowSums = _mm_srai_epi32(_mm_madd_epi16(low, ones), 1);
        const __m128i highSums = _mm_srai_epi32(_mm_madd_epi16(high, ones), 1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mono + i), _mm_packs_epi32(lowSums, highSums));
    }
    mixScalar(frames + i, count - i, mono + i);
}

} // namespace

void mixFramesToMono(const uint32_t* frames, uint32_t count, int16_t* mono) {
    // The module is built for any 32-bit x86; SSE2 only where the processor has it.
    if (__builtin_cpu_supports("sse2"))
        mixSse2(frames, count, mono);
    else
        mixScalar(frames, count, mono);
}
