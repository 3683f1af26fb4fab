/*
 * gateways.h -- the module's two MEX-files and their gateways.
 *
 *   selvane            the elimination of a leading block (selvane.cpp),
 *                      its mexFunction;
 *   cauchysolve  the solver behind selvane_solve and
 *                      selvane_toeplitz (solve.cpp): selvanesolve, whose
 *                      mexFunction is solvemex.cpp.
 *
 * Both are built from the same layers; the solver's gateway has a name of
 * its own so that one program (the unit tests) can hold both.
 */
#ifndef SELVANE_GATEWAYS_H
#define SELVANE_GATEWAYS_H

#include "mex.h"

/* z = cauchysolve(x, y, G, B, b): see solve.cpp. */
void selvanesolve(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

#endif
