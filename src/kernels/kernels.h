/*
 * kernels.h -- the routines of steps/rangework.h compiled for an instruction
 * set: two doubles at a time (SSE2, the baseline of every x86 build,
 * kernels_sse2.cpp) or four (AVX2, kernels_avx2.cpp, used only where the
 * CPU has it).  None fuses a multiply with an add: every lane is rounded
 * as the scalar reference rounds it.
 */
#ifndef SELVANE_KERNELS_H
#define SELVANE_KERNELS_H

#include "steps/rangework.h"

/* The arithmetic kernels: the reference's one value at a time, or the vector sets. */
enum class kernel { scalar, sse2, avx2, avx512 };

/* Whether this CPU runs AVX2 code, and the AVX-512 code of the kernels (F, DQ, VL and BW). */
bool hasavx2();
bool hasavx512();

/* The widest kernel this CPU runs. */
kernel widest();

/* The table of a kernel; one the CPU cannot run falls back to the widest it can. */
const kernelset &kernelsof(kernel k);

#endif
