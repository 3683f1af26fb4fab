/*
 * residual_sse2.cpp -- the residual's rows (steps/residual.h) on two lanes (lanes_sse2.h; SSE2, the baseline).
 * No fused multiply-add: every lane is rounded as the scalar code rounds.
 */
#include "kernels/lanes_sse2.h"
#include "steps/residualrange.h"

SELVANE_RESIDUALSET(sse2, , v2)
