/*
 * kernels_avx512.cpp -- the routines of steps/rangework.h on eight lanes
 * (lanes_avx512.h), compiled for AVX-512 F, DQ, VL and BW (a function
 * attribute, no build flag; FMA stays off, so every lane is rounded as the
 * scalar code rounds).  Used only where the CPU has them all.
 */
#include "kernels/lanes_avx512.h"
#include "steps/ranges.h"

SELVANE_KERNELSET(avx512, __attribute__((target("avx512f,avx512dq,avx512vl,avx512bw"))), v8)
