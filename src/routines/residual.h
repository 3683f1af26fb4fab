/*
 * residual.h -- the residual of a Cauchy-like system as the gateway calls
 * it (the arithmetic and its floor: steps/residual.h).
 */
#ifndef SELVANE_ROUTINES_RESIDUAL_H
#define SELVANE_ROUTINES_RESIDUAL_H

#include <cstdint>

/*
 * cauchyresidual -- res = b - C*z for the n x n Cauchy-like C of nodes x, y
 * and generators G, B (the first r columns), and the n x k arrays b, z,
 * every entry of C from the generators, in double-double arithmetic,
 * rounded once.  floor[l] (k values, when floor is not null) bounds how far
 * column l of the result may be from the exact residual before that
 * rounding; *norm, when norm
 * is not null, becomes the infinity norm of C (the largest sum of |C(i,j)|
 * along a row, each |C(i,j)| and the sums rounded as doubles).  Raises
 * "Null denominator" when some x(i) equals some y(j), once the scratch is
 * given back.  An imaginary part given as null is zero.
 *   x, y: n nodes;  G: ldG >= n rows;  B: ldB >= n rows;  b, z, res:
 *   leading dimension n.  n*max(r, k) must fit 32-bit indexing.
 */
void cauchyresidual(int32_t n, int32_t r, int32_t k, const double *xre, const double *xim, const double *yre,
                    const double *yim, const double *Gre, const double *Gim, int32_t ldG, const double *Bre,
                    const double *Bim, int32_t ldB, const double *bre, const double *bim, const double *zre,
                    const double *zim, double *resre, double *resim, double *floor, double *norm);

#endif
