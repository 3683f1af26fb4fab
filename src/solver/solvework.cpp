/*
 * solvework.cpp -- the set-up around a solve's elimination (solvework.h).
 */
#include "solver/solvework.h"

solvesizes solvesizesof(int32_t n, int32_t r, int32_t kb)
{
    // Rebalancing runs only when R <= n, so its scratch needs no more than n columns.
    const int32_t R = r + kb, Rg = std::min(R, n), blocks = (n + gramblockrows(n, Rg) - 1) / gramblockrows(n, Rg);
    // The last size is 16 doubles per column pair t <= u, for each block and once more for the
    // total: Rg = 3 gives 96 a block.
    return {2 * n, n + kb, R, Rg * Rg, n * Rg, 8 * Rg * (Rg + 1) * (blocks + 1)};
}

void findcarried(solvestate &s, cinput y, int32_t *order)
{
    double most = 0.0;
    for (int32_t i = 0; i < s.n; ++i) most = std::max(most, cabs1(at(y, i)));
    s.ncarried = closepairs(y, s.n, closeness * most, order, s.crow, s.ccol, s.joins);
}

size_t startblock(solvestate &s, const solveinput &in, double eta, int32_t l0, int32_t kb, int32_t k)
{
    // The last block may be shorter: k = 10, kb = 4, l0 = 8 leaves 2.
    s.k = std::min(kb, k - l0);
    s.ncols = s.n + s.k;
    s.c.r = s.c.rB = in.r + s.k;
    // Widened before multiplying, as l0*n can exceed 32 bits.
    const size_t first = size_t(l0) * size_t(s.n);
    solveinput block = in;
    block.b = {in.b.re + first, in.b.im ? in.b.im + first : nullptr};
    solvesetup(s, block, eta);
    return first;
}
