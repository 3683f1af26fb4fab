/*
 * kernels.h -- the routines of steps/rangework.h compiled for an instruction
 * set: two doubles at a time (SSE2, the baseline of every x86 build,
 * kernels_sse2.cpp), four (AVX2, kernels_avx2.cpp) or eight (AVX-512,
 * kernels_avx512.cpp), the wider ones used only where cpu.h says the CPU
 * runs them.  None fuses a multiply with an add: every lane is rounded
 * as the scalar reference rounds it.
 */
#ifndef SELVANE_KERNELS_H
#define SELVANE_KERNELS_H

#include "kernels/cpu.h"
#include "steps/rangework.h"

/* The arithmetic kernels: the reference's one value at a time, or the vector sets. */
enum class kernel { scalar, sse2, avx2, avx512 };

/* The widest kernel this CPU runs (cpu.h: hasavx512, hasavx2). */
kernel widest();

/* The table of a kernel; one the CPU cannot run falls back to the widest it can. */
const kernelset &kernelsof(kernel k);

#endif
