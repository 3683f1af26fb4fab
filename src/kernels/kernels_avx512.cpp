/*
 * kernels_avx512.cpp -- the routines of steps/rangework.h and the residual's
 * rows (steps/residual.h) on eight lanes (lanes_avx512.h), compiled for
 * AVX-512 F, DQ, VL and BW (a function attribute, no build flag; FMA stays
 * off, so every lane is rounded as the scalar code rounds).  Used only
 * where the CPU runs them all (cpu.h).
 */
#include "kernels/lanes_avx512.h"
#include "steps/ranges.h"
#include "steps/residualrange.h"

SELVANE_KERNELSET(avx512, __attribute__((target("avx512f,avx512dq,avx512vl,avx512bw"))), v8)
SELVANE_RESIDUALSET(avx512, __attribute__((target("avx512f,avx512dq,avx512vl,avx512bw"))), v8)
