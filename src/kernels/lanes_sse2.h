/*
 * lanes_sse2.h -- two doubles side by side, in the SSE2 registers (the
 * baseline of every x86 build): the lane type of kernels_sse2.cpp (the
 * steps' and the residual's routines), with its block sizes.
 */
#ifndef SELVANE_LANES_SSE2_H
#define SELVANE_LANES_SSE2_H

#include "kernels/vectorlanes.h"

typedef double v2 __attribute__((vector_size(16)));
typedef int64_t m2 __attribute__((vector_size(16)));

template <>
struct lanes<v2> : vectorlanes<v2, m2> {
    static constexpr int columnblock = 2;
    static constexpr int mvblock = 5;  // as many as stay in the registers with a step's broadcasts
};

#endif
