/*
 * residual_avx512.cpp -- the residual's rows (steps/residual.h) on eight lanes (lanes_avx512.h), compiled for AVX-512
 * F, DQ, VL and BW (used only where the CPU has them all).  No fused multiply-add: every lane is rounded as the
 * scalar code rounds.
 */
#include "kernels/lanes_avx512.h"
#include "steps/residualrange.h"

SELVANE_RESIDUALSET(avx512, __attribute__((target("avx512f,avx512dq,avx512vl,avx512bw"))), v8)
