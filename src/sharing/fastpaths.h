/*
 * fastpaths.h -- the eliminations on the vector kernels and a team of
 * threads.  Each runs the steps of its reference (steps/, solver/), each
 * element getting the same operations in the same order; what changes is
 * how the work of a step is cut into parts and shared out (passes.h,
 * schedule.h).  None takes host storage or raises: they report how the
 * call ended, and the calling thread raises.
 */
#ifndef SELVANE_FASTPATHS_H
#define SELVANE_FASTPATHS_H

#include "sharing/costmodel.h"
#include "solver/solvesteps.h"
#include "steps/schurcmvsteps.h"
#include "steps/schurcsteps.h"

/* The work of a call in units of the cost model, over all its passes. */
double schurcunits(const schurcstate &s);
double schurcmvunits(const mvproblem &mv);
double solveunits(const solvestate &s);

/* Mode 0 from the set-up on, in the working state s and the buffers b (zero-filled). */
schurcend schurcfast(schurcstate &s, const schurcbuffers &b, corepath path);

/* Mode 1: true when an entry met equal nodes. */
bool schurcmvfast(const mvproblem &mv, corepath path);

/* The solver from the set-up pass on. */
solveend solvefast(solvestate &s, const solvebuffers &b, solvestep &st, corepath path);

#endif
