/*
 * kernels_sse2.cpp -- the routines of steps/rangework.h on two lanes (SSE2,
 * the baseline of every x86 build).
 */
#include "steps/ranges.h"

SELVANE_KERNELSET(sse2, , v2)
