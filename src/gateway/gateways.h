/*
 * gateways.h -- the module's two MEX-files and their gateways.
 *
 *   selvane            the elimination of a leading block (selvane.cpp),
 *                      its mexFunction;
 *   cauchysolve        the solver behind selvane_solve and
 *                      selvane_toeplitz (cauchysolve.cpp): the function
 *                      cauchysolve, whose mexFunction is solvemex.cpp.
 *
 * Both are built from the same layers; the solver's gateway is a function
 * of the MEX-file's name, not a mexFunction, so that one program (the unit
 * tests) can hold both.
 */
#ifndef SELVANE_GATEWAYS_H
#define SELVANE_GATEWAYS_H

#include "mex.h"

/* z = cauchysolve(x, y, G, B, b): see cauchysolve.cpp. */
void cauchysolve(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

#endif
