/*
 * generators.h -- a Cauchy-like matrix held by its generators, and the
 * complex arithmetic shared by the elimination routines.
 *
 * The matrix C is never stored.  It is given by row nodes x, column nodes y
 * and generator matrices G (ldG rows, r columns) and B (ldB rows, rB
 * columns), so that
 *
 *     C(i,j) = ( sum_{k<r} G(i,k) * conj(B(j,k)) ) / (x_i - y_j),
 *
 * i.e. diag(x)*C - C*diag(y) = G*B' on the first r generator columns.  Every
 * complex array is split: its real and imaginary parts are two arrays of
 * doubles addressed with one index; G and B are column-major, (i,k) at
 * i + k*ld.  Indices are signed 32-bit integers throughout.
 *
 * The arithmetic is IEEE double with every product, sum and quotient rounded
 * on its own, in the order written below: the results are reproduced bit for
 * bit only if the compiler neither fuses (-ffp-contract=off) nor reorders.
 */
#ifndef SELVANE_GENERATORS_H
#define SELVANE_GENERATORS_H

#include <cmath>
#include <cstdint>

/*
 * One complex value, or a few side by side: V is double for one value, or a
 * vector of doubles (lanes.h) for as many values as it has lanes.  Every
 * operation below is written once, as a template over V, so that the
 * vectorised kernels do to each lane exactly what the scalar code does to
 * one value.
 */
/*
 * The vector instances must be inlined into the code built for their ISA,
 * at every optimisation level: an unoptimised build would otherwise call
 * them, passing 32-byte vectors by value between code of two ABIs, which
 * faults.  Inlined, no vector crosses a call, so GCC's warning on the ABI
 * of such passing does not apply: it is turned off here, for every file
 * that includes this one.
 */
#define SELVANE_INLINE inline __attribute__((always_inline))
#pragma GCC diagnostic ignored "-Wpsabi"

template <typename V>
struct cvec {
    V re;
    V im;
};

/* One complex value inside a computation. */
using cval = cvec<double>;

/* A split complex array. */
struct carray {
    double *re;
    double *im;
};

inline cval at(carray a, int32_t i) { return {a.re[i], a.im[i]}; }

inline void put(carray a, int32_t i, cval v)
{
    a.re[i] = v.re;
    a.im[i] = v.im;
}

/* a - v and a + v, real part first; v is formed in full by the caller. */
template <typename V>
SELVANE_INLINE cvec<V> minus(cvec<V> a, cvec<V> v)
{
    return {a.re - v.re, a.im - v.im};
}

template <typename V>
SELVANE_INLINE cvec<V> plus(cvec<V> a, cvec<V> v)
{
    return {a.re + v.re, a.im + v.im};
}

/* a[i] <- a[i] - v, real part first. */
inline void sub(carray a, int32_t i, cval v) { put(a, i, minus(at(a, i), v)); }

/* a[i] <- a[i] + v, real part first. */
inline void add(carray a, int32_t i, cval v) { put(a, i, plus(at(a, i), v)); }

inline void swap(carray a, int32_t i, int32_t j)
{
    cval t = at(a, i);
    put(a, i, at(a, j));
    put(a, j, t);
}

/* a*b */
template <typename V>
SELVANE_INLINE cvec<V> cmul(cvec<V> a, cvec<V> b)
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

/* conj(a)*b */
template <typename V>
SELVANE_INLINE cvec<V> cmulconj(cvec<V> a, cvec<V> b)
{
    return {a.re * b.re + a.im * b.im, a.re * b.im - a.im * b.re};
}

/* a/d as a*conj(d)*w, where w = 1/|d|^2. */
template <typename V>
SELVANE_INLINE cvec<V> cquot(cvec<V> a, cvec<V> d, V w)
{
    return {(a.re * d.re + a.im * d.im) * w, w * (a.im * d.re - a.re * d.im)};
}

/* 1/|p|^2 with no test: a zero pivot gives +Inf. */
template <typename V>
SELVANE_INLINE V pivrecip(cvec<V> p)
{
    return 1.0 / (p.re * p.re + p.im * p.im);
}

/*
 * One term of an entry's inner product: s + g*conj(b), the real part
 * (g.re*b.re + g.im*b.im) + s.re, the imaginary part (b.re*g.im - g.re*b.im) + s.im.
 */
template <typename V>
SELVANE_INLINE cvec<V> dotstep(cvec<V> s, cvec<V> g, cvec<V> b)
{
    return {(g.re * b.re + g.im * b.im) + s.re, (b.re * g.im - g.re * b.im) + s.im};
}

/* The lanes where d is exactly zero (either sign of zero; a NaN part never is). */
SELVANE_INLINE bool zerolanes(cvec<double> d) { return d.re == 0.0 && d.im == 0.0; }

template <typename V>
SELVANE_INLINE auto zerolanes(cvec<V> d)
{
    return (d.re == V{}) & (d.im == V{});
}

/*
 * invabs2 -- the guarded reciprocal of a denominator d: 1/|d|^2, as
 * pivrecip forms it, with the lanes whose d is exactly zero added to zero.
 * Their entries are not finite, and the call that needed them ends in
 * "Null denominator".
 */
template <typename V, typename M>
SELVANE_INLINE V invabs2(cvec<V> d, M &zero)
{
    zero |= zerolanes(d);
    return 1.0 / (d.re * d.re + d.im * d.im);
}

/*
 * The entry of a Cauchy-like matrix from its inner product s and its
 * denominator d = (row node) - (column node): s/d, formed as
 * s*conj(d)*invabs2(d).
 */
template <typename V, typename M>
SELVANE_INLINE cvec<V> cauchyquot(cvec<V> s, cvec<V> d, M &zero)
{
    return cquot(s, d, invabs2(d, zero));
}

/*
 * An entry of a Cauchy-like matrix as it is built, the one composition
 * that every evaluation of an entry uses (one value or lanes side by
 * side): its inner product from +0, one dotstep for each generator
 * column in order (term, the row's generator first), then the quotient
 * by its row node minus its column node (over).
 */
template <typename V>
struct cauchysum {
    cvec<V> s = {V{}, V{}};

    SELVANE_INLINE void term(cvec<V> g, cvec<V> b) { s = dotstep(s, g, b); }
    template <typename M>
    SELVANE_INLINE cvec<V> over(cvec<V> rownode, cvec<V> colnode, M &zero) const
    {
        return cauchyquot(s, minus(rownode, colnode), zero);
    }
};

/* The same operations on single values, for callers that spell out their operands. */
inline cval cmul(cval a, cval b) { return cmul<double>(a, b); }
inline cval cmulconj(cval a, cval b) { return cmulconj<double>(a, b); }
inline cval cquot(cval a, cval d, double w) { return cquot<double>(a, d, w); }
inline double pivrecip(cval p) { return pivrecip<double>(p); }

/* Whether d is exactly zero, as a denominator is refused (either sign of zero). */
inline bool iszero(cval d) { return zerolanes(d); }

/* The nodes and generators of one structured matrix. */
struct generators {
    carray x, y, G, B;
    int32_t ldG, r, ldB, rB;
};

inline generators makegenerators(double *xre, double *xim, double *yre, double *yim, double *Gre, double *Gim,
                                 double *Bre, double *Bim, const int32_t *dimsG, const int32_t *dimsB)
{
    return {{xre, xim}, {yre, yim}, {Gre, Gim}, {Bre, Bim}, dimsG[0], dimsG[1], dimsB[0], dimsB[1]};
}

/*
 * cauchyentry -- C(i,j) from row i of G with node x_i and row j of B with
 * node y_j, as they stand now.  The inner product runs over the first r
 * columns of both.  Equal nodes (even when r = 0) set nullseen and give a
 * non-finite entry; the call then ends in "Null denominator", raised by the
 * calling thread once the scratch is given back.
 */
inline cval cauchyentry(const generators &c, int32_t i, int32_t j, bool &nullseen)
{
    cauchysum<double> e;
    for (int32_t k = 0; k < c.r; ++k) e.term(at(c.G, i + k * c.ldG), at(c.B, j + k * c.ldB));
    return e.over(at(c.x, i), at(c.y, j), nullseen);
}

#endif
