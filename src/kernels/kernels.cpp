/*
 * kernels.cpp -- which table a kernel names.
 */
#include "kernels/kernels.h"

extern const kernelset sse2kernels;
extern const kernelset avx2kernels;
extern const kernelset avx512kernels;

kernel widest() { return hasavx512() ? kernel::avx512 : hasavx2() ? kernel::avx2 : kernel::sse2; }

const kernelset &kernelsof(kernel k)
{
    switch (k) {
    case kernel::scalar: return scalarkernels;
    case kernel::avx512:
        if (hasavx512()) return avx512kernels;
        [[fallthrough]];
    case kernel::avx2: return hasavx2() ? avx2kernels : sse2kernels;
    default: return sse2kernels;
    }
}
