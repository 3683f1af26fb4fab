/*
 * blocks.h -- how many right-hand sides the solver takes at a time.
 *
 * The solver eliminates a working matrix of 2n rows and n+kb columns on
 * r+kb generator columns for each block of kb right-hand sides (schur.h).
 * A block is at most n columns, so that the scratch stays O(n (r + n))
 * however many columns b has, and small enough that the working arrays
 * (2n (r + kb) entries for G, (n + kb)(r + kb) for B, the larger of the
 * two) are indexed by signed 32-bit integers.  So every column count is
 * solved, in blocks; only a C whose working matrix cannot hold even one
 * right-hand side within 32-bit indexing is beyond the solver.
 */
#ifndef SELVANE_BLOCKS_H
#define SELVANE_BLOCKS_H

#include <algorithm>
#include <cstdint>

/* The columns of each block for n, r and k > 0 (the last block may be smaller); 0 when not one column fits. */
inline int32_t solveblock(int64_t n, int64_t r, int64_t k)
{
    const int64_t most = INT32_MAX / (2 * std::max<int64_t>(n, 1)) - r;
    const int64_t kb = std::min({k, std::max<int64_t>(n, 1), most});
    return kb >= 1 ? int32_t(kb) : 0;
}

#endif
