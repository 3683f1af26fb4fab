/*
 * residualfast.h -- the residual (steps/residual.h) on the vector kernels
 * and a team: one pass of independent rows.
 */
#ifndef SELVANE_RESIDUALFAST_H
#define SELVANE_RESIDUALFAST_H

#include "sharing/costmodel.h"
#include "steps/residual.h"

/* The work of a residual call in units of the cost model. */
double residualunits(const residualwork &w);

/* All rows of w on the path's kernels and threads; true when some x_i equals some y_j. */
bool residualrun(const residualwork &w, corepath path);

#endif
