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

#include "kernels/kernelnames.h"
#include "steps/rangework.h"

/* The widest kernel this CPU runs (cpu.h: hasavx512, hasavx2). */
kernel widest();

/* The rule for a kernel this CPU cannot run: k where it runs k, else the widest kernel it runs. */
kernel runnable(kernel k);

/* The table of a kernel, of runnable(k). */
const kernelset &kernelsof(kernel k);

#endif
