/*
 * kernels_avx2.cpp -- the routines of steps/rangework.h and the residual's
 * rows (steps/residual.h) on four lanes (lanes_avx2.h), compiled for
 * AVX2 (a function attribute, no build flag; FMA stays off, so every
 * lane is rounded as the scalar code rounds).  Used only where the CPU
 * runs it (cpu.h).
 */
#include "kernels/lanes_avx2.h"
#include "steps/ranges.h"
#include "steps/residualrange.h"

SELVANE_KERNELSET(avx2, __attribute__((target("avx2"))), v4)
SELVANE_RESIDUALSET(avx2, __attribute__((target("avx2"))), v4)
