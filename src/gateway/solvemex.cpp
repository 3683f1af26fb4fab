/*
 * solvemex.cpp -- the entry point of the MEX-file cauchysolve.
 */
#include "gateway/gateways.h"

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
    cauchysolve(nlhs, plhs, nrhs, prhs);
}
