/*
 * schur.h -- the two elimination routines behind the gateway.
 *
 * Both work in place on split complex arrays (see generators.h) and know
 * nothing of host arrays beyond the storage and error services of host.h.
 * dimsG and dimsB are (rows, columns) of G and B; the row count is the
 * leading dimension.  Neither routine checks sizes: the gateway does.
 */
#ifndef SELVANE_SCHUR_H
#define SELVANE_SCHUR_H

#include <cstdint>

/*
 * schurc -- mode 0.  Eliminates the leading (n1+n2)x(n1+n2) block of the
 * (n1+2*n2) x (2*n1+n2) working matrix M, pivoting by rows when pivot != 0,
 * and leaves in rows n1+n2.. of x, G and n1+n2.. of y, B the generators of
 * the n2 x n1 Schur complement.  *flag becomes 0.0, or 1.0 when a pivot
 * falls below eps times the largest one of the trailing phase.
 *   x: n1+2*n2 nodes, y: 2*n1+n2 nodes,
 *   G: >= n1+2*n2 rows, r columns;  B: >= 2*n1+n2 rows, rB >= r columns.
 */
void schurc(int32_t n1, int32_t n2, double *xre, double *xim, double *yre, double *yim, double *Gre, double *Gim,
            double *Bre, double *Bim, const int32_t *dimsG, const int32_t *dimsB, int32_t pivot, double *flag);

/*
 * schurcmv -- mode 1.  The (n1+n2) x (n1+n3) matrix has the leading block -I;
 * eliminating it leaves in rows n1.. of G and B the generators of
 * C22 + C21*C12.
 *   x: n1+n2 nodes, y: n1+n3 nodes,
 *   G: >= n1+n2 rows, r columns;  B: >= n1+n3 rows, >= r columns.
 */
void schurcmv(int32_t n1, int32_t n2, double *xre, double *xim, double *yre, double *yim, double *Gre, double *Gim,
              double *Bre, double *Bim, const int32_t *dimsG, const int32_t *dimsB, int32_t n3);

/*
 * cauchysolve -- z = C\b for the n x n Cauchy-like matrix C of nodes x, y and
 * generators G, B, and the n x k right-hand sides b, by the bordered
 * elimination of solver/solvesteps.h: every entry of C from the
 * generators, partial pivoting among C's rows.  Returns 0, or the step
 * (1..n) whose pivot was exactly zero: C is singular, and z is not written;
 * or -1 when the nodes are so large that no finite node lies beyond them
 * for the right-hand sides (twice their largest |re|+|im| overflows).
 * Raises "Null denominator" when an entry meets equal nodes (some x(i) =
 * y(j), or two equal entries of y).  An imaginary part given as null is
 * zero.  The right-hand sides are taken in blocks of at most n columns, each
 * block an elimination of its own, so that the scratch is O(n (r + k)) and
 * never more than O(n (r + n)).
 *   x, y: n nodes;  G: ldG >= n rows, r columns;  B: ldB >= n rows, >= r
 *   columns (the first r are read);  b: n x k (leading dimension n);
 *   z: n x k (leading dimension n).  The nodes and entries must be finite.
 */
int32_t cauchysolve(int32_t n, int32_t r, int32_t k, const double *xre, const double *xim, const double *yre,
                    const double *yim, const double *Gre, const double *Gim, int32_t ldG, const double *Bre,
                    const double *Bim, int32_t ldB, const double *bre, const double *bim, double *zre, double *zim);

#endif
