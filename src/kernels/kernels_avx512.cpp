/*
 * kernels_avx512.cpp -- the routines of steps/rangework.h on eight lanes,
 * compiled for AVX-512 (a function attribute, no build flag; FMA stays
 * off, so every lane is rounded as the scalar code rounds).  Used only
 * where the CPU has it.
 */
#include "steps/ranges.h"

SELVANE_KERNELSET(avx512, __attribute__((target("avx512f,avx512dq,avx512vl,avx512bw"))), v8)
