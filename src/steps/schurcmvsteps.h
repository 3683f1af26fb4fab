/*
 * schurcmvsteps.h -- mode 1: the Schur complement of a leading -I block.
 *
 * The matrix has rows 0..n1+n2-1 and columns 0..n1+n3-1; its leading n1 x n1
 * block is -I and is never evaluated.  Step i eliminates the pivot -1 at
 * (i,i).  The other entries of its row and column inside the block are zero,
 * so only the trailing rows k and columns l change, by C(k,i)*C(i,l).  On the
 * generators that is
 *
 *     G(k,:) += C(k,i) * G(i,:)          k = n1..n1+n2-1
 *     B(l,:) += conj(C(i,l)) * B(i,:)    l = n1..n1+n3-1
 *
 * with both entries taken from the generators as step i-1 left them.  After
 * n1 steps rows n1.. of G and B, with nodes x_{n1..} and y_{n1..}, generate
 * C22 + C21*C12.  Rows 0..n1-1 are never written; only the first r columns
 * of B take part.
 *
 * Row k of G meets only rows i < n1 of G and B, which never change, so every
 * row goes through its n1 steps on its own, and likewise every column: the
 * routine of rangework.h (mvrange) takes a range of rows or columns
 * through all the steps.  The reference runs it on all of them with the
 * scalar routines; the fast schedule (sharing/schurcmvfast.cpp) cuts them
 * into chunks for a team, with the vector routines.
 */
#ifndef SELVANE_SCHURCMVSTEPS_H
#define SELVANE_SCHURCMVSTEPS_H

#include "steps/generators.h"
#include "steps/rangework.h"

#include <cstdint>

struct mvproblem {
    generators c;
    int32_t n1, n2, n3;
};

/* The rows lo..hi-1 of G and then the columns of B of item range [lo, hi) of the n2+n3 items, through every step. */
bool mvitems(const mvproblem &mv, const kernelset &k, int32_t lo, int32_t hi);

/*
 * The reference: every row and column on the calling thread, one at a
 * time.  True when an entry met equal nodes (what the outputs hold then is
 * never handed back).
 */
bool schurcmvref(const mvproblem &mv);

#endif
