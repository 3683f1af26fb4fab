/*
 * residualkernels.cpp -- which residual table a kernel names.
 */
#include "kernels/residualkernels.h"

extern const residualset sse2residual;
extern const residualset avx2residual;
extern const residualset avx512residual;

const residualset &residualsof(kernel k)
{
    switch (k) {
    case kernel::scalar: return scalarresidual;
    case kernel::avx512:
        if (hasavx512()) return avx512residual;
        [[fallthrough]];
    case kernel::avx2: return hasavx2() ? avx2residual : sse2residual;
    default: return sse2residual;
    }
}
