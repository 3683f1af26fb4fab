/*
 * lanes_avx2.h -- four doubles side by side, in the AVX2 registers: the
 * lane type of kernels_avx2.cpp (the steps' and the residual's
 * routines), with its block sizes.
 */
#ifndef SELVANE_LANES_AVX2_H
#define SELVANE_LANES_AVX2_H

#include "kernels/vectorlanes.h"

typedef double v4 __attribute__((vector_size(32)));
typedef int64_t m4 __attribute__((vector_size(32)));

template <>
struct lanes<v4> : vectorlanes<v4, m4> {
    static constexpr int columnblock = 2;
    static constexpr int mvblock = 6;  // as many as stay in the registers with a step's broadcasts
};

#endif
