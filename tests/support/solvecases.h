/*
 * solvecases.h -- random calls of the solver's gateway (cauchysolve), for
 * comparing its paths: every kernel and thread count, and the 32- and
 * 64-bit builds, must return the same bits as the scalar kernel on one
 * thread.  The inputs come from reference::stream, so that they are the
 * same bits on every build.
 */
#ifndef SELVANE_TESTING_SOLVECASES_H
#define SELVANE_TESTING_SOLVECASES_H

#include "support/reference.h"

#include <cstdint>
#include <string>
#include <vector>

namespace solvecases {

/* One call: x, y, G, B, b. */
struct call {
    std::string name;
    reference::block in[5];
};

/*
 * A call drawn from seed alone: n around multiples of 2, 4 and 8 and of the
 * thread counts, now and then a few hundred; r = 0..6, B wider than G now
 * and then, k = 1..4; nodes on circles of varied radii, or clustered; and
 * at random a zero row (a zero pivot), a pair of equal nodes (Null
 * denominator), nodes far from 1, real inputs.
 */
call random(uint64_t seed);

/* Larger calls, whose teams cut their shares again as they go. */
call large(uint64_t seed, int n, int r, int k);

/* The outcome of a call: its message and identifier, or the bits of z. */
struct outcome {
    std::string error, identifier;
    reference::block z;
    int leftblocks = 0;
};

outcome run(mexhost::gateway fn, const call &c);

/* "" when b has a's bits (any NaN matching any NaN); else where they differ. */
std::string difference(const outcome &a, const outcome &b);

}  // namespace solvecases

#endif
