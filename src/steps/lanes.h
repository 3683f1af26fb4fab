/*
 * lanes.h -- doubles side by side, for the vectorised kernels.
 *
 * A kernel is written once as a template over its lane type V: double (one
 * value, the scalar tail of a range), v2 (two doubles, SSE2), v4 (four,
 * AVX2) or v8 (eight, AVX-512).  The vector types are GCC vector extensions, whose
 * arithmetic is lane by lane the same IEEE operation as on doubles; the
 * templates of generators.h then give every lane exactly the operations of
 * the scalar code.  Only loads, stores, broadcasts, masks and the sign-bit
 * clear of cabs1 need a version per lane type, and they move bits without
 * rounding anything.
 *
 * Code for v4 and v8 must be compiled for AVX2 and AVX-512: the kernels are
 * inlined into entry points marked with those targets
 * (kernels/kernels_avx2.cpp, kernels/kernels_avx512.cpp), which run only
 * after a CPU check.
 */
#ifndef SELVANE_LANES_H
#define SELVANE_LANES_H

#include "steps/generators.h"

#include <cstdint>
#include <cstring>
#include <immintrin.h>

typedef double v2 __attribute__((vector_size(16)));
typedef double v4 __attribute__((vector_size(32)));
typedef double v8 __attribute__((vector_size(64)));
typedef int64_t m2 __attribute__((vector_size(16)));
typedef int64_t m4 __attribute__((vector_size(32)));
typedef int64_t m8 __attribute__((vector_size(64)));

/* Loops over the few vectors of a block: unrolled, so that they stay in registers. */
#define SELVANE_UNROLL _Pragma("GCC unroll 8")

/* The lanes of V: one for a double, sizeof(V)/8 for a vector of doubles. */
template <typename V>
struct lanes {
    static constexpr int n = int(sizeof(V) / sizeof(double));
};

template <typename V>
SELVANE_INLINE V load(const double *p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V>
SELVANE_INLINE void store(double *p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

/* a in every lane (lane by lane, so that a zero keeps its sign). */
template <typename V>
SELVANE_INLINE V bcast(double a)
{
    V v;
    for (int l = 0; l < lanes<V>::n; ++l) v[l] = a;
    return v;
}

template <>
SELVANE_INLINE double bcast<double>(double a)
{
    return a;
}

/* a[idx[0]], a[idx[1]], ...: one value per lane, from anywhere in a. */
template <typename V>
SELVANE_INLINE V gather(const double *a, const int32_t *idx)
{
    V v;
    for (int l = 0; l < lanes<V>::n; ++l) v[l] = a[idx[l]];
    return v;
}

template <>
SELVANE_INLINE double gather<double>(const double *a, const int32_t *idx)
{
    return a[idx[0]];
}

/* The indices i, i+1, ... of the lanes, as doubles. */
template <typename V>
SELVANE_INLINE V laneindex(int32_t i)
{
    V v;
    for (int l = 0; l < lanes<V>::n; ++l) v[l] = double(i + l);
    return v;
}

template <>
SELVANE_INLINE double laneindex<double>(int32_t i)
{
    return i;
}

/* Complex values from split arrays, lane l holding index i+l. */
template <typename V>
SELVANE_INLINE cvec<V> loadc(carray a, int32_t i)
{
    return {load<V>(a.re + i), load<V>(a.im + i)};
}

template <typename V>
SELVANE_INLINE void storec(carray a, int32_t i, cvec<V> v)
{
    store<V>(a.re + i, v.re);
    store<V>(a.im + i, v.im);
}

template <typename V>
SELVANE_INLINE cvec<V> bcastc(cval a)
{
    return {bcast<V>(a.re), bcast<V>(a.im)};
}

/*
 * Eight lanes compare into AVX-512's mask registers: GCC lowers its own
 * comparisons of vectors that wide lane by lane, through scalar code.  The
 * mask of eight lanes is a byte, a bit a lane.  These are inlined once the
 * kernels that call them, built for AVX-512, have inlined their callers.
 * Clang lowers the generic comparisons to mask registers itself (and will
 * not pass eight lanes by value from code not built for AVX-512), so there
 * the generic forms serve.
 */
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

SELVANE_AVX512 __mmask8 zerolanes(cvec<v8> d)
{
    const __m512d zero = _mm512_setzero_pd();
    return _mm512_cmp_pd_mask(m512(d.re), zero, _CMP_EQ_OQ) & _mm512_cmp_pd_mask(m512(d.im), zero, _CMP_EQ_OQ);
}
#endif

/* Whether any lane of a mask is set. */
SELVANE_INLINE bool anylane(bool m) { return m; }
SELVANE_INLINE bool anylane(unsigned char m) { return m != 0; }

template <typename M>
SELVANE_INLINE bool anylane(M m)
{
    bool any = false;
    for (int l = 0; l < int(sizeof m / sizeof m[0]); ++l) any |= m[l] != 0;
    return any;
}

/* |a| lane by lane: the sign bits cleared, as fabs clears them. */
SELVANE_INLINE double fabslanes(double a) { return std::fabs(a); }
SELVANE_INLINE v2 fabslanes(v2 a) { return (v2)((m2)a & m2{INT64_MAX, INT64_MAX}); }
SELVANE_INLINE v4 fabslanes(v4 a) { return (v4)((m4)a & m4{INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX}); }
SELVANE_INLINE v8 fabslanes(v8 a)
{
    return (v8)((m8)a & m8{INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX});
}

/* |re| + |im|: the magnitude by which pivots are compared. */
template <typename V>
SELVANE_INLINE V cabs1(cvec<V> p)
{
    return fabslanes(p.re) + fabslanes(p.im);
}

inline double cabs1(cval p) { return cabs1<double>(p); }

/* Lane l of a value. */
SELVANE_INLINE double lane(double a, int) { return a; }

template <typename V>
SELVANE_INLINE double lane(V a, int l)
{
    return a[l];
}

#endif
