/*
 * solve.cpp -- the gateway of the solver, the MEX-file cauchysolve.
 *
 *   z = cauchysolve(x, y, G, B, b)
 *
 * Solves C*z = b for the n x n Cauchy-like matrix C(i,j) =
 * G(i,:)*B(j,1:r)' / (x(i) - y(j)), r = columns of G, and the n x k
 * right-hand sides b, by the bordered elimination of solver/solvesteps.h.
 * It is internal: selvane_solve and selvane_toeplitz call it after
 * checking and scaling their data, and say what it does in their help.
 * The inputs may be real or complex; z is complex.
 *
 * Refusals, checked in this order:
 *   selvane:nargin        not five inputs
 *   selvane:nargout       more than one output
 *   selvane:badArgument   an input that is not a full double matrix with
 *                         counts that fit 32-bit indexing, or a working
 *                         matrix too large for it
 *   selvane:sizeMismatch  x, y not vectors of one length n; G, B, b
 *                         without n rows; B with fewer columns than G
 *   selvane:notFinite     Inf or NaN in an input, or nodes whose size
 *                         leaves no finite node for the right-hand sides
 * and, from the elimination,
 *   selvane:nullDenominator  some x(i) equal to some y(j), or two equal
 *                            entries of y
 *   selvane:singular         a pivot exactly zero: C is singular
 */
#include "gateway/gateways.h"

#include "gateway/arguments.h"
#include "routines/host.h"
#include "routines/schur.h"

#include <cmath>
#include <cstdint>

namespace {

const char *const names[5] = {"x", "y", "G", "B", "b"};

int32_t rowsof(const mxArray *a)
{
    int32_t store[2];
    return hostdims(a, store)[0];
}

int32_t colsof(const mxArray *a)
{
    int32_t store[2];
    return hostdims(a, store)[1];
}

bool isvector(const mxArray *a) { return rowsof(a) == 1 || colsof(a) == 1 || mxGetNumberOfElements(a) == 0; }

bool finite(const mxArray *a)
{
    const size_t n = mxGetNumberOfElements(a);
    const double *re = mxGetPr(a), *im = mxIsComplex(a) ? mxGetPi(a) : nullptr;
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(re[i]) || (im && !std::isfinite(im[i]))) return false;
    return true;
}

const double *imagof(const mxArray *a) { return mxIsComplex(a) ? mxGetPi(a) : nullptr; }

}  // namespace

void selvanesolve(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
    messagetext text;
    if (nrhs != 5) refuse("selvane:nargin", "cauchysolve: needs five inputs: x, y, G, B, b");
    if (nlhs > 1) refuse("selvane:nargout", "cauchysolve: gives one output, z");
    for (int i = 0; i < 5; ++i) {
        checkarray(prhs[i], names[i], text);
        if (int64_t(rowsof(prhs[i])) * colsof(prhs[i]) != int64_t(mxGetNumberOfElements(prhs[i])))
            refusef("selvane:badArgument", text, "%s must be a matrix, not an array of more dimensions", names[i]);
    }
    const mxArray *x = prhs[0], *y = prhs[1], *G = prhs[2], *B = prhs[3], *b = prhs[4];
    const int64_t n = int64_t(mxGetNumberOfElements(x)), r = colsof(G), k = colsof(b);
    if (!isvector(x) || !isvector(y) || int64_t(mxGetNumberOfElements(y)) != n || rowsof(G) != n ||
        rowsof(B) != n || rowsof(b) != n)
        refusef("selvane:sizeMismatch", text,
                "x and y must be vectors of one length n and G, B, b have n rows (n = %lld)", (long long)n);
    if (colsof(B) < r) refusef("selvane:sizeMismatch", text, "B needs at least as many columns as G (%lld)", (long long)r);
    // The working matrix: 2n rows and n+k columns on r+k generator columns.
    if ((2 * n + k) * (r + k + 1) > INT32_MAX)
        refuse("selvane:badArgument", "cauchysolve: the system is too large for 32-bit indexing");
    for (int i = 0; i < 5; ++i)
        if (!finite(prhs[i])) refusef("selvane:notFinite", text, "%s must be finite (no Inf or NaN)", names[i]);

    plhs[0] = mxCreateNumericMatrix_700(int(n), int(k), mxDOUBLE_CLASS, mxCOMPLEX);
    const int32_t zero = cauchysolve(int32_t(n), int32_t(r), int32_t(k), mxGetPr(x), imagof(x), mxGetPr(y), imagof(y),
                                     mxGetPr(G), imagof(G), rowsof(G), mxGetPr(B), imagof(B), rowsof(B), mxGetPr(b),
                                     imagof(b), mxGetPr(plhs[0]), mxGetPi(plhs[0]));
    if (zero < 0) refuse("selvane:notFinite", "cauchysolve: the nodes are too large (|re|+|im| must stay below realmax/2)");
    if (zero > 0)
        refusef("selvane:singular", text, "C is singular: the pivot of step %d of %lld is exactly zero", int(zero),
                (long long)n);
}
