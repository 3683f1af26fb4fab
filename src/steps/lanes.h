/*
 * lanes.h -- values side by side: the operations on lanes that the
 * algorithm's templates are written with.
 *
 * The routines of a step (ranges.h) and the residual (residualrange.h) are
 * written once as templates over a lane type V: double, one value at a
 * time (the scalar reference, and the tail of every range), or the vector
 * type of an instruction set.  The vector types and what differs between
 * them live with their instruction set under kernels/ (lanes_sse2.h,
 * lanes_avx2.h, lanes_avx512.h), which instantiates these templates; this
 * file knows no instruction set.
 *
 * A lane type is described by lanes<V>:
 *   n                 its lanes (doubles at a time);
 *   columnblock       vectors of columns that a column pass takes at once;
 *   mvblock           vectors of rows (or columns) of mode 1's block;
 *   abs(a)            |a| lane by lane, the sign bits cleared;
 *   larger(a, b)      the mask of the lanes where a > b (no NaN is larger);
 *   blend(m, a, b)    a in the lanes of mask m, b in the others.
 * Loads, stores, broadcasts and gathers below are written once for every
 * lane type: a vector type is a GCC vector extension, whose arithmetic is
 * lane by lane the same IEEE operation as on doubles, so the templates of
 * generators.h give every lane exactly the operations of the scalar code.
 * What a lane type defines moves bits or compares; it rounds nothing.
 *
 * Code on a vector type must be compiled for its instruction set: the
 * templates are inlined into entry points marked with its target
 * (kernels/kernels_*.cpp), which run only after a check of the CPU.
 */
#ifndef SELVANE_LANES_H
#define SELVANE_LANES_H

#include "steps/generators.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

/* Loops over the few vectors of a block: unrolled, so that they stay in registers. */
#define SELVANE_UNROLL _Pragma("GCC unroll 8")

/* The operations of lane type V, as listed above: double's here, the vector types' in kernels/lanes_*.h. */
template <typename V>
struct lanes;

template <>
struct lanes<double> {
    static constexpr int n = 1;
    static constexpr int columnblock = 2;
    static constexpr int mvblock = 4;
    static SELVANE_INLINE double abs(double a) { return std::fabs(a); }
    static SELVANE_INLINE bool larger(double a, double b) { return a > b; }
    static SELVANE_INLINE double blend(bool m, double a, double b) { return m ? a : b; }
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

/* Whether any lane of a mask is set: a mask of bits (a bool, or a mask register's bit a lane) or of lanes. */
template <typename M>
SELVANE_INLINE bool anylane(M m)
{
    if constexpr (std::is_integral_v<M>) {
        return m != 0;
    } else {
        bool any = false;
        for (int l = 0; l < int(sizeof m / sizeof m[0]); ++l) any |= m[l] != 0;
        return any;
    }
}

/* |a| lane by lane: the sign bits cleared, as fabs clears them. */
template <typename V>
SELVANE_INLINE V fabslanes(V a)
{
    return lanes<V>::abs(a);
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
