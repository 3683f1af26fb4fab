/*
 * solvefast.h -- the solver on the vector kernels and a team of threads:
 * the steps of its reference (solver/solvesteps.h), each element getting
 * the same operations in the same order, the work of a step cut into
 * parts and shared out (passes.h, schedule.h).  It takes no host storage
 * and raises nothing: it reports how the solve ended, and the calling
 * thread raises.
 */
#ifndef SELVANE_SOLVEFAST_H
#define SELVANE_SOLVEFAST_H

#include "sharing/costmodel.h"
#include "solver/solvesteps.h"

/* The work of one block's solve in units of the cost model, over all its passes. */
double solveunits(const solvestate &s);

/* The solver from the set-up pass on. */
solveend solvefast(solvestate &s, const solvebuffers &b, solvestep &st, corepath path);

#endif
