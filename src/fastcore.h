/*
 * fastcore.h -- the vectorised, threaded paths of the two routines.
 *
 * Each does exactly the operations of the scalar routine on every element,
 * in the same order per element, with rows (or columns) spread over lanes
 * and threads.  They take no host storage and raise nothing: they report a
 * zero denominator, and the routine raises once its scratch is released.
 */
#ifndef SELVANE_FASTCORE_H
#define SELVANE_FASTCORE_H

#include "generators.h"
#include "team.h"

#include <cstdint>

/*
 * Mode 1 on the given path: the n1 steps for every row n1.. of G and every
 * row n1.. of B.  True when an entry met equal nodes.
 */
bool schurcmvfast(const generators &c, int32_t n1, int32_t n2, int32_t n3, corepath path);

/* The working state of schurc, allocated by schurc and handed to its fast path. */
struct schurcscratch {
    int32_t *perm;    // n1+n2
    carray pcol;      // n1+2*n2
    carray prow;      // 2*n1+n2
    carray diagtrack;  // n2
    carray outtrack;   // n2
    int32_t *outcol;  // n2
};

enum class fastend { normal, stopped, nulldenominator };

/*
 * Mode 0 on the given path: both phases, from the set-up on, in the working
 * state w (zero-filled) and buffers of its own, which it takes from the host
 * after w and gives back before it returns.  flag is left to the caller;
 * on a stop the outputs are as the scalar path leaves them.
 */
fastend schurcfast(const generators &c, int32_t n1, int32_t n2, int32_t pivot, double eps, const schurcscratch &w,
                   corepath path);

#endif
