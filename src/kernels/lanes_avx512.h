/*
 * lanes_avx512.h -- eight doubles side by side, in the AVX-512 registers:
 * the lane type of kernels_avx512.cpp (the steps' and the residual's
 * routines), with its block sizes and its comparisons.
 *
 * Eight lanes compare into AVX-512's mask registers, a bit a lane: GCC
 * lowers its own comparisons of vectors this wide lane by lane, through
 * scalar code, so here the comparisons (larger, and zerolanes, the test of
 * a denominator) and the blend that follows them are written with the
 * mask-register intrinsics.  They are inlined once the kernels that call
 * them, built for AVX-512, have inlined their callers.  Clang lowers the
 * generic comparisons to mask registers itself (and will not pass eight
 * lanes by value from code not built for AVX-512), so there the generic
 * forms serve.
 */
#ifndef SELVANE_LANES_AVX512_H
#define SELVANE_LANES_AVX512_H

#include "kernels/vectorlanes.h"

#include <cstring>
#include <immintrin.h>

typedef double v8 __attribute__((vector_size(64)));
typedef int64_t m8 __attribute__((vector_size(64)));

#if defined(__GNUC__) && !defined(__clang__)
#define SELVANE_MASKREGISTERS 1
#define SELVANE_AVX512 __attribute__((target("avx512f"))) inline

SELVANE_AVX512 __m512d m512(v8 a)
{
    __m512d m;
    std::memcpy(&m, &a, sizeof m);
    return m;
}

SELVANE_AVX512 v8 fromm512(__m512d a)
{
    v8 v;
    std::memcpy(&v, &a, sizeof v);
    return v;
}

/*
 * The lanes where d is exactly zero, into a mask register: beside the
 * generic zerolanes of generators.h, and found by the type of its argument
 * wherever a template calls zerolanes on eight lanes.
 */
SELVANE_AVX512 __mmask8 zerolanes(cvec<v8> d)
{
    const __m512d zero = _mm512_setzero_pd();
    return _mm512_cmp_pd_mask(m512(d.re), zero, _CMP_EQ_OQ) & _mm512_cmp_pd_mask(m512(d.im), zero, _CMP_EQ_OQ);
}
#endif

template <>
struct lanes<v8> : vectorlanes<v8, m8> {
    static constexpr int columnblock = 2;
    static constexpr int mvblock = 8;  // as many as stay in the registers with a step's broadcasts
#ifdef SELVANE_MASKREGISTERS
    static SELVANE_AVX512 __mmask8 larger(v8 a, v8 b) { return _mm512_cmp_pd_mask(m512(a), m512(b), _CMP_GT_OQ); }
    static SELVANE_AVX512 v8 blend(__mmask8 m, v8 a, v8 b)
    {
        return fromm512(_mm512_mask_blend_pd(m, m512(b), m512(a)));
    }
#endif
};

#endif
