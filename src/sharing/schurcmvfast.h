/*
 * schurcmvfast.h -- mode 1 on the vector kernels and a team of threads:
 * the steps of its reference (steps/schurcmvsteps.h), each element getting
 * the same operations in the same order, the work of a step cut into
 * parts and shared out (passes.h, schedule.h).  It takes no host storage
 * and raises nothing: the calling thread raises.
 */
#ifndef SELVANE_SCHURCMVFAST_H
#define SELVANE_SCHURCMVFAST_H

#include "sharing/costmodel.h"
#include "steps/schurcmvsteps.h"

/* The work of a call in units of the cost model, over all its passes. */
double schurcmvunits(const mvproblem &mv);

/* Mode 1: true when an entry met equal nodes. */
bool schurcmvfast(const mvproblem &mv, corepath path);

#endif
