/*
 * kernels.cpp -- which table a kernel names.
 */
#include "kernels/kernels.h"

extern const kernelset sse2kernels;
extern const kernelset avx2kernels;
extern const kernelset avx512kernels;

kernel widest()
{
    for (int i = nkernels - 1; i > 0; --i)
        if (cpuruns(kernelnames[i])) return kernelnames[i].id;
    return kernel::sse2;
}

kernel runnable(kernel k) { return cpuruns(kernelnameof(k)) ? k : widest(); }

const kernelset &kernelsof(kernel k)
{
    // By kernel, in the order of kernelnames.h.
    static const kernelset *const tables[nkernels] = {&scalarkernels, &sse2kernels, &avx2kernels, &avx512kernels};
    return *tables[int(runnable(k))];
}
