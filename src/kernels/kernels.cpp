/*
 * kernels.cpp -- which tables a kernel names, and which kernel runs.
 */
#include "kernels/kernels.h"

// Without extern, these consts would have internal linkage and need initializers here.
extern const kernelset sse2kernels, avx2kernels, avx512kernels;
extern const residualset sse2residual, avx2residual, avx512residual;

kernel widestkernel()
{
    // Scalar has no CPU check, so there is always a kernel to return.
    const kernelname *widest = &kernelnameof(kernel::scalar);
    for (const kernelname &k : kernelnames)
        if (cpuruns(k) && k.lanes > widest->lanes) widest = &k;
    return widest->id;
}

kernel runnable(kernel k) { return cpuruns(kernelnameof(k)) ? k : widestkernel(); }

kernel kernelfor(const char *name)
{
    const kernelname *k = kernelnamed(name);
    // "auto" is in no table row, so it falls to the widest like a misspelt name.
    return k != nullptr ? runnable(k->id) : widestkernel();
}

const kernelset &kernelsof(kernel k)
{
    // By kernel, in the order of kernelnames.h.
    static const kernelset *const tables[nkernels] = {&scalarkernels, &sse2kernels, &avx2kernels, &avx512kernels};
    return *tables[int(runnable(k))];
}

const residualset &residualsof(kernel k)
{
    // Indexed by the enum's value; the static_assert on kernelnames does not check this order. On
    // a CPU with AVX2 at most, avx512 (3) becomes avx2 and picks entry 2.
    static const residualset *const tables[nkernels] = {&scalarresidual, &sse2residual, &avx2residual, &avx512residual};
    return *tables[int(runnable(k))];
}
