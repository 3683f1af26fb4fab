/*
 * kernels.cpp -- which table a kernel names.
 */
#include "kernels/kernels.h"

extern const kernelset sse2kernels;
extern const kernelset avx2kernels;

bool hasavx2()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

const kernelset &kernelsof(kernel k)
{
    switch (k) {
    case kernel::scalar: return scalarkernels;
    case kernel::avx2: return hasavx2() ? avx2kernels : sse2kernels;
    default: return sse2kernels;
    }
}
