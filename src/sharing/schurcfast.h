/*
 * schurcfast.h -- mode 0 on the vector kernels and a team of threads: the
 * steps of its reference (steps/schurcsteps.h), each element getting the
 * same operations in the same order; what changes is how the work of a
 * step is cut into parts and shared out (passes.h, schedule.h).  It takes
 * no host storage and raises nothing: it reports how the call ended, and
 * the calling thread raises.
 */
#ifndef SELVANE_SCHURCFAST_H
#define SELVANE_SCHURCFAST_H

#include "sharing/costmodel.h"
#include "steps/schurcsteps.h"

/* The work of a call in units of the cost model, over all its passes. */
double schurcunits(const schurcstate &s);

/* Mode 0 from the set-up on, in the working state s and the buffers b (zero-filled). */
schurcend schurcfast(schurcstate &s, const schurcbuffers &b, corepath path);

#endif
