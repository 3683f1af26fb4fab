/*
 * solvework.h -- what a solve sets up around its elimination: the lengths
 * of its working arrays, the carried pairs of its column nodes, and the
 * blocks of right-hand sides it eliminates one after the other (each block
 * a working matrix of its own on the same storage; routines/blocks.h says
 * how many columns a block holds).  The caller takes the storage from the
 * host and chooses each block's path.
 */
#ifndef SELVANE_SOLVEWORK_H
#define SELVANE_SOLVEWORK_H

#include "solver/solvesteps.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

/* The rows of a block of the Gram matrix (solvesteps.h) for N rows of S on R generator columns: 256, or all N when R > 16. */
inline int32_t gramblockrows(int32_t N, int32_t R) { return R <= 16 ? 256 : std::max(N, 1); }

/* The lengths of a solve's working arrays, in entries, for C of order n on r generator columns and blocks of kb right-hand sides. */
struct solvesizes {
    int32_t rows, cols, R;  // M: 2n rows and n+kb columns, on R = r+kb generator columns
    int32_t rfac;           // R_, R x R (used only when R <= n)
    int32_t work;           // the copy of S, n x R
    int32_t gram;           // doubles: 16 R(R+1)/2 partial sums for each block of the Gram matrix's rows, and once more
};

solvesizes solvesizesof(int32_t n, int32_t r, int32_t kb);

/*
 * The carried pairs of the column nodes y of C into s (crow, ccol, joins,
 * ncarried), closer than closeness times the largest |re|+|im| of y;
 * order is n integers of scratch.
 */
void findcarried(solvestate &s, cinput y, int32_t *order);

/*
 * The block of right-hand sides from column l0 of in.b, of min(kb, k - l0)
 * columns: s set for it and its working nodes and generators written
 * (solvesetup).  Returns where its columns start in b and z.
 */
size_t startblock(solvestate &s, const solveinput &in, double eta, int32_t l0, int32_t kb, int32_t k);

#endif
