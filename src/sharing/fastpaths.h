/*
 * fastpaths.h -- the two routines on the range kernels and a team of
 * threads.  Each does exactly the operations of the reference, element by
 * element in the same order; what changes is how the work of a step is cut
 * into ranges and shared out.  Neither takes host storage or raises: they
 * report how the call ended, and the calling thread raises.
 */
#ifndef SELVANE_FASTPATHS_H
#define SELVANE_FASTPATHS_H

#include "kernels/kernels.h"
#include "steps/schurcmvsteps.h"
#include "steps/schurcsteps.h"

/* The kernels of a call and the most threads it may use. */
struct corepath {
    kernel k;      // sse2 or avx2 here; scalar is the reference
    int threads;
    bool watched;  // the thread count is the default: a team that does not pay ends (schedule.h)
};

/* The buffers of mode 0's fast path, besides the working state. */
struct schurcbuffers {
    carray lm[2];     // n2 each: the multipliers by middle position, by parity of the step
    carray right[2];  // n1 each: the pivot row in the right columns, by parity of the step
    carray bnext;     // r: B row z+1 as step z leaves it
    carray gz, bz;    // r and rB: G row z and B row z, the pivot row's and column's generators
};

/* Mode 0 from the set-up on, in the working state s and the buffers b (zero-filled). */
schurcend schurcfast(schurcstate &s, const schurcbuffers &b, corepath path);

/* Mode 1: true when an entry met equal nodes. */
bool schurcmvfast(const mvproblem &mv, corepath path);

#endif
