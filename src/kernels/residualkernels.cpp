/*
 * residualkernels.cpp -- which residual table a kernel names.
 */
#include "kernels/residualkernels.h"

extern const residualset sse2residual;
extern const residualset avx2residual;
extern const residualset avx512residual;

const residualset &residualsof(kernel k)
{
    // By kernel, in the order of kernelnames.h.
    static const residualset *const tables[nkernels] = {&scalarresidual, &sse2residual, &avx2residual, &avx512residual};
    return *tables[int(runnable(k))];
}
