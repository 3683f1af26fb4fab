/*
 * residualkernels.h -- the residual's routine (steps/residual.h) for a
 * kernel: the scalar reference or the vector table of an instruction set.
 */
#ifndef SELVANE_RESIDUALKERNELS_H
#define SELVANE_RESIDUALKERNELS_H

#include "kernels/kernels.h"
#include "steps/residual.h"

/* The table of a kernel; one the CPU cannot run falls back to the widest it can, as kernelsof does. */
const residualset &residualsof(kernel k);

#endif
