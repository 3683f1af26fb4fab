/*
 * kernels.cpp -- which table a kernel names.
 */
#include "kernels/kernels.h"

extern const kernelset sse2kernels;
extern const kernelset avx2kernels;
extern const kernelset avx512kernels;

/* Whether the CPU has an instruction-set feature (none off x86). */
#if defined(__x86_64__) || defined(__i386__)
#define SELVANE_CPUHAS(feature) __builtin_cpu_supports(feature)
#else
#define SELVANE_CPUHAS(feature) false
#endif

bool hasavx2() { return SELVANE_CPUHAS("avx2"); }

/* Every extension the AVX-512 kernels are compiled for, not only the foundation. */
bool hasavx512()
{
    return SELVANE_CPUHAS("avx512f") && SELVANE_CPUHAS("avx512dq") && SELVANE_CPUHAS("avx512vl") &&
           SELVANE_CPUHAS("avx512bw");
}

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
