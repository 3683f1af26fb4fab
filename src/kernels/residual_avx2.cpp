/*
 * residual_avx2.cpp -- the residual's rows (steps/residual.h) on four lanes (lanes_avx2.h), compiled for AVX2 (used
 * only where the CPU has it).  No fused multiply-add: every lane is rounded as the scalar code rounds.
 */
#include "kernels/lanes_avx2.h"
#include "steps/residualrange.h"

SELVANE_RESIDUALSET(avx2, __attribute__((target("avx2"))), v4)
