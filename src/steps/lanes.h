/*
 * lanes.h -- doubles side by side, for the vectorised kernels.
 *
 * A kernel is written once as a template over its lane type V: double (one
 * value, the scalar tail of a range), v2 (two doubles, SSE2) or v4 (four
 * doubles, AVX2).  The vector types are GCC vector extensions, whose
 * arithmetic is lane by lane the same IEEE operation as on doubles; the
 * templates of generators.h then give every lane exactly the operations of
 * the scalar code.  Only loads, stores, broadcasts, masks and the sign-bit
 * clear of cabs1 need a version per lane type, and they move bits without
 * rounding anything.
 *
 * Code for v4 must be compiled for AVX2: the kernels are inlined into entry
 * points marked __attribute__((target("avx2"))) (kernels/kernels_avx2.cpp),
 * which run only after a CPU check.
 */
#ifndef SELVANE_LANES_H
#define SELVANE_LANES_H

#include "steps/generators.h"

#include <cstdint>
#include <cstring>

typedef double v2 __attribute__((vector_size(16)));
typedef double v4 __attribute__((vector_size(32)));
typedef int64_t m2 __attribute__((vector_size(16)));
typedef int64_t m4 __attribute__((vector_size(32)));

/* Loops over the few vectors of a block: unrolled, so that they stay in registers. */
#define SELVANE_UNROLL _Pragma("GCC unroll 8")

template <typename V>
struct lanes;

template <>
struct lanes<double> {
    static constexpr int n = 1;
};

template <>
struct lanes<v2> {
    static constexpr int n = 2;
};

template <>
struct lanes<v4> {
    static constexpr int n = 4;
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

template <typename V>
SELVANE_INLINE V bcast(double a);

template <>
SELVANE_INLINE double bcast<double>(double a)
{
    return a;
}

template <>
SELVANE_INLINE v2 bcast<v2>(double a)
{
    return v2{a, a};
}

template <>
SELVANE_INLINE v4 bcast<v4>(double a)
{
    return v4{a, a, a, a};
}

/* a[idx[0]], a[idx[1]], ...: one value per lane, from anywhere in a. */
template <typename V>
SELVANE_INLINE V gather(const double *a, const int32_t *idx);

template <>
SELVANE_INLINE double gather<double>(const double *a, const int32_t *idx)
{
    return a[idx[0]];
}

template <>
SELVANE_INLINE v2 gather<v2>(const double *a, const int32_t *idx)
{
    return v2{a[idx[0]], a[idx[1]]};
}

template <>
SELVANE_INLINE v4 gather<v4>(const double *a, const int32_t *idx)
{
    return v4{a[idx[0]], a[idx[1]], a[idx[2]], a[idx[3]]};
}

/* The indices i, i+1, ... of the lanes, as doubles. */
template <typename V>
SELVANE_INLINE V laneindex(int32_t i);

template <>
SELVANE_INLINE double laneindex<double>(int32_t i)
{
    return i;
}

template <>
SELVANE_INLINE v2 laneindex<v2>(int32_t i)
{
    return v2{double(i), double(i + 1)};
}

template <>
SELVANE_INLINE v4 laneindex<v4>(int32_t i)
{
    return v4{double(i), double(i + 1), double(i + 2), double(i + 3)};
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

/* Whether any lane of a mask is set. */
SELVANE_INLINE bool anylane(bool m) { return m; }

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
