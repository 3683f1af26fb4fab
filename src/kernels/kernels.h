/*
 * kernels.h -- the tables of a kernel, the routines of steps/rangework.h
 * and the residual's (steps/residual.h), and which kernel runs.
 *
 * Each instruction set has its room here: its lane type, comparisons and
 * block sizes (lanes_<set>.h), its tables (kernels_<set>.cpp) and its
 * check of the CPU (cpu.h); kernelnames.h lists the kernels.  The scalar
 * reference's tables are in steps/ (scalar.cpp, residual.cpp).  A vector
 * table is used only where cpu.h says the CPU runs its set.  None fuses a
 * multiply with an add: every lane is rounded as the scalar reference
 * rounds it.
 */
#ifndef SELVANE_KERNELS_H
#define SELVANE_KERNELS_H

#include "kernels/kernelnames.h"
#include "steps/rangework.h"
#include "steps/residual.h"

/* The widest kernel this CPU runs: of the kernels it runs (cpu.h), the one of most lanes. */
kernel widestkernel();

/*
 * Which kernel runs when k is asked for, the one rule for a kernel this
 * CPU cannot run: k where it runs k, else the widest kernel it runs.
 */
kernel runnable(kernel k);

/*
 * The kernel that runs for a name as SELVANE_KERNEL spells it (null for
 * unset): the kernel of that name as runnable(k) has it, the widest this
 * CPU runs for auto, null or any other name.
 */
kernel kernelfor(const char *name);

/* The tables of a kernel, of runnable(k). */
const kernelset &kernelsof(kernel k);
const residualset &residualsof(kernel k);

#endif
