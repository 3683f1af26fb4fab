/*
 * residual.h -- the residual b - C*z of a Cauchy-like system, from the
 * generators, in double-double arithmetic: what the solvers' refinement
 * and their backward errors are measured by.
 *
 *     C(i,j) = ( sum_{t<r} G(i,t) * conj(B(j,t)) ) / (x_i - y_j)
 *
 * is never formed; each entry is computed once per call, row by row, and
 * used for all k columns of z.  Every product of two doubles is formed
 * exactly (Dekker's product on Veltkamp's halves, no fused multiply-add),
 * every sum of two doubles by Knuth's TwoSum, so that:
 *
 *   - each entry is held as a pair hi + lo: the numerator's sum in
 *     double-double, the denominator x_i - y_j exactly, the quotient as a
 *     first quotient q0 in double and a correction (N - q0*d)/d whose
 *     remainder N - q0*d is formed from exact products;
 *   - each row's sum b(i,l) - sum_j C(i,j)*z(j,l) runs in double-double
 *     (the high parts by TwoSum, the low parts and the errors in double),
 *     over j = 0, 1, ..., n-1 in that order, and is rounded to double once,
 *     at the end.
 *
 * Each row's operations and their order are fixed: the rows are
 * independent, so every kernel (rows side by side in the lanes) and every
 * share of rows among a team give the scalar reference's bits.
 *
 * Rounding floor.  With u = 2^-53, a(i,j) = (sum_t cabs1(G(i,t)) *
 * cabs1(B(j,t))) * cabs1(d) / |d|^2, d = x_i - y_j (cabs1 = |re| + |im|,
 * so that a(i,j) >= that sum / |d| >= |C(i,j)|) and
 *
 *     F(i,l) = cabs1(b(i,l)) + sum_j a(i,j) * cabs1(z(j,l)),
 *
 * the computed sum (before its final rounding) differs from the exact
 * b(i,l) - (C*z)(i,l) by at most u^2 * K * F(i,l), K = 18 r^2 + 150 +
 * 4 (4n + 8)^2: the quotient's and numerator's errors are some tens of
 * u^2 a(i,j) per entry, and the double-double sum of about 4n + 2 terms
 * loses at most its length squared times u^2 of their magnitudes.  At
 * n = 1000 that is below 1e-24 * F(i,l), where a plain double residual
 * is wrong by up to n u |C| |z|.  The bound holds while no product
 * underflows (magnitudes above about 2^-969; the solvers scale their data
 * near 1 first) and no value exceeds about 2^996 (Veltkamp's split would
 * overflow).
 */
#ifndef SELVANE_RESIDUAL_H
#define SELVANE_RESIDUAL_H

#include "steps/generators.h"

#include <cstdint>

/*
 * The work of one residual call: the inputs split for exact products, and
 * the accumulators, all n x (r or k) column-major with leading dimension n.
 * The calling thread fills them (residualsetup) before any rows run.
 */
struct residualwork {
    int32_t n, r, k;
    carray x, y;            // the nodes
    carray Gh, Gl, Bh, Bl;  // G, B split: G = Gh + Gl, each part of 26 bits
    double *Ga, *Ba;        // cabs1 of G, B
    carray zh, zl;          // z split
    double *za;             // cabs1 of z
    carray hi, lo;          // the sums: b in hi and 0 in lo before the rows run; the residual in hi after
    double *F;              // the floor's sums: cabs1(b) before, F(i,l) after
    double *rowsum;         // sum_j |C(i,j)| for each row, or null when not wanted
};

/* The routine of a range of rows, one table per lane type. */
struct residualset {
    /* Rows lo..hi-1 through every column j; true when some x_i equals some y_j (the sums are then not finite). */
    bool (*rows)(const residualwork &w, int32_t lo, int32_t hi);
};

/* The reference: one row at a time. */
extern const residualset scalarresidual;

/* An input array in split storage, read only; an absent imaginary part is zero. */
struct rinput {
    const double *re, *im;
};

/*
 * Fills w from the inputs, its arrays allocated: the nodes, the splits and
 * magnitudes of G (leading dimension ldG, first r columns), B (ldB) and z
 * (leading dimension n), b into hi, zeros into lo, cabs1(b) into F.
 */
void residualsetup(const residualwork &w, rinput x, rinput y, rinput G, int32_t ldG, rinput B, int32_t ldB, rinput b,
                   rinput z);

/*
 * After the rows: the floor of each column l, u^2 * K * max_i F(i,l), into
 * floor[l], and the largest row sum (the infinity norm of C) into *norm when
 * w.rowsum is set.
 */
void residualfinish(const residualwork &w, double *floor, double *norm);

/* K of the floor: the computed residual is within u^2 * K * F(i,l) of the exact one. */
double residualfloorfactor(int32_t n, int32_t r);

#endif
