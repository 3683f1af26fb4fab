/*
 * kernels_sse2.cpp -- the routines of steps/rangework.h and the residual's
 * rows (steps/residual.h) on two lanes (lanes_sse2.h; SSE2, the baseline of every x86 build).
 */
#include "kernels/lanes_sse2.h"
#include "steps/ranges.h"
#include "steps/residualrange.h"

SELVANE_KERNELSET(sse2, , v2)
SELVANE_RESIDUALSET(sse2, , v2)
