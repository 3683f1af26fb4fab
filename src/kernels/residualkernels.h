/*
 * residualkernels.h -- the residual's routine (steps/residual.h) for a
 * kernel: the scalar reference or the vector table of an instruction set.
 */
#ifndef SELVANE_RESIDUALKERNELS_H
#define SELVANE_RESIDUALKERNELS_H

#include "kernels/kernels.h"
#include "steps/residual.h"

/* The table of a kernel, of runnable(k) (kernels.h), as kernelsof has it. */
const residualset &residualsof(kernel k);

#endif
