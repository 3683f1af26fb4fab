/*
 * kernels_sse2.cpp -- the range kernels on two lanes (SSE2, the baseline of
 * every x86 build).
 */
#include "kernels/rangekernels.h"

SELVANE_KERNELSET(sse2, , v2)
