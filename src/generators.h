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

#include "host.h"

#include <cmath>
#include <cstdint>

/* One complex value inside a computation. */
struct cval {
    double re;
    double im;
};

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

/* a[i] <- a[i] - v, real part first; v is formed in full by the caller. */
inline void sub(carray a, int32_t i, cval v)
{
    a.re[i] = a.re[i] - v.re;
    a.im[i] = a.im[i] - v.im;
}

/* a[i] <- a[i] + v, real part first. */
inline void add(carray a, int32_t i, cval v)
{
    a.re[i] = a.re[i] + v.re;
    a.im[i] = a.im[i] + v.im;
}

inline void swap(carray a, int32_t i, int32_t j)
{
    cval t = at(a, i);
    put(a, i, at(a, j));
    put(a, j, t);
}

/* a*b */
inline cval cmul(cval a, cval b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }

/* conj(a)*b */
inline cval cmulconj(cval a, cval b) { return {a.re * b.re + a.im * b.im, a.re * b.im - a.im * b.re}; }

/* a/d as a*conj(d)*w, where w = 1/|d|^2. */
inline cval cquot(cval a, cval d, double w)
{
    return {(a.re * d.re + a.im * d.im) * w, w * (a.im * d.re - a.re * d.im)};
}

/* 1/|p|^2 with no test: a zero pivot gives +Inf. */
inline double pivrecip(cval p) { return 1.0 / (p.re * p.re + p.im * p.im); }

/* 1/|d|^2, refusing an exactly zero denominator (either sign of zero). */
inline double invabs2(cval d)
{
    if (d.re == 0.0 && d.im == 0.0) nulldenominator();
    return 1.0 / (d.re * d.re + d.im * d.im);
}

/* |re| + |im|: the magnitude by which pivots are compared. */
inline double cabs1(cval p) { return std::fabs(p.re) + std::fabs(p.im); }

/* The nodes and generators of one structured matrix. */
struct generators {
    carray x, y, G, B;
    int32_t ldG, r, ldB, rB;
};

inline generators makegenerators(double *xre, double *xim, double *yre, double *yim,
                                 double *Gre, double *Gim, double *Bre, double *Bim,
                                 const int32_t *dimsG, const int32_t *dimsB)
{
    return {{xre, xim}, {yre, yim}, {Gre, Gim}, {Bre, Bim}, dimsG[0], dimsG[1], dimsB[0], dimsB[1]};
}

/*
 * cauchyentry -- C(i,j) from row i of G with node x_i and row j of B with
 * node y_j, as they stand now.  The inner product runs over the first r
 * columns of both; equal nodes raise "Null denominator" even when r = 0.
 */
inline cval cauchyentry(const generators &c, int32_t i, int32_t j)
{
    cval s = {0.0, 0.0};
    for (int32_t k = 0; k < c.r; ++k) {
        cval g = at(c.G, i + k * c.ldG);
        cval b = at(c.B, j + k * c.ldB);
        s.re = (g.re * b.re + g.im * b.im) + s.re;
        s.im = (b.re * g.im - g.re * b.im) + s.im;
    }
    cval d = {c.x.re[i] - c.y.re[j], c.x.im[i] - c.y.im[j]};
    double w = invabs2(d);
    return cquot(s, d, w);
}

/*
 * rowsweep -- for every row i = first..last of the generator A (leading
 * dimension ld), A(i,t) <- A(i,t) op prod(m[i], A(p,t)) for t < ncols, where
 * m holds one multiplier per row and row p is not in the range.  Each product
 * is formed in full before it is applied; the rows are independent, so the
 * sweep runs down each column, the contiguous index innermost.
 */
template <cval (*prod)(cval, cval), void (*op)(carray, int32_t, cval)>
inline void rowsweep(carray A, int32_t ld, int32_t ncols, int32_t p, carray m, int32_t first,
                     int32_t last)
{
    for (int32_t t = 0; t < ncols; ++t) {
        int32_t col = t * ld;
        cval a = at(A, p + col);
        for (int32_t i = first; i <= last; ++i) op(A, i + col, prod(at(m, i), a));
    }
}

#endif
