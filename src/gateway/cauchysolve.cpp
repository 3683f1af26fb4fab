/*
 * cauchysolve.cpp -- the gateway of the solvers' engine, the MEX-file cauchysolve.
 *
 *   z = cauchysolve(x, y, G, B, b)
 *   [res, floor, normC] = cauchysolve(x, y, G, B, b, z)
 *
 * The first form solves C*z = b for the n x n Cauchy-like matrix C(i,j) =
 * G(i,:)*B(j,1:r)' / (x(i) - y(j)), r = columns of G, and the n x k
 * right-hand sides b, by the bordered elimination of solver/solvesteps.h,
 * the columns of b in blocks (routines/blocks.h).  The second computes the
 * residual res = b - C*z of a given z in double-double arithmetic from the
 * generators (steps/residual.h): floor (1 x k) bounds its error in each
 * column, normC is the infinity norm of C (computed only when asked for).
 * It is internal: selvane_solve and selvane_toeplitz call it after
 * checking and scaling their data, and say what it does in their help.
 * The inputs may be real or complex; z and res are complex.
 *
 * Messages carry no function name: the host adds the MEX-file's (Octave
 * does), and the solvers put their own in its place.  Refusals, checked
 * in this order:
 *   selvane:nargin        not five or six inputs
 *   selvane:nargout       more outputs than the form gives
 *   selvane:badArgument   an input that is not a full double matrix with
 *                         counts that fit 32-bit indexing, or a C whose
 *                         working matrix cannot hold one right-hand side
 *                         within it
 *   selvane:sizeMismatch  x, y not vectors of one length n; G, B, b (and z)
 *                         without n rows; B with fewer columns than G; z
 *                         not of b's size
 *   selvane:notFinite     Inf or NaN in an input, or nodes whose size
 *                         leaves no finite node for the right-hand sides
 * and, from the elimination or the residual,
 *   selvane:nullDenominator  some x(i) equal to some y(j), or two equal
 *                            entries of y
 *   selvane:singular         a pivot exactly zero: C is singular
 */
#include "gateway/gateways.h"

#include "gateway/arguments.h"
#include "routines/blocks.h"
#include "routines/host.h"
#include "routines/residual.h"
#include "routines/schur.h"

#include <cmath>
#include <cstdint>

namespace {

const char *const names[6] = {"x", "y", "G", "B", "b", "z"};

}  // namespace

void cauchysolve(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
    messagetext text;
    if (nrhs != 5 && nrhs != 6)
        refuse("selvane:nargin",
               "needs five inputs (x, y, G, B, b) to solve, or six (x, y, G, B, b, z) for a residual");
    const bool residual = nrhs == 6;
    if (nlhs > (residual ? 3 : 1))
        refuse("selvane:nargout", residual ? "gives at most three outputs: res, floor, normC" : "gives one output, z");
    for (int i = 0; i < nrhs; ++i) {
        checkarray(prhs[i], names[i], text);
        if (!ismatrix(prhs[i]))
            refusef("selvane:badArgument", text, "%s must be a matrix, not an array of more dimensions", names[i]);
    }
    const mxArray *x = prhs[0], *y = prhs[1], *G = prhs[2], *B = prhs[3], *b = prhs[4];
    const int64_t n = int64_t(mxGetNumberOfElements(x)), r = colsof(G), k = colsof(b);
    if (!isvector(x) || !isvector(y) || int64_t(mxGetNumberOfElements(y)) != n || rowsof(G) != n || rowsof(B) != n ||
        rowsof(b) != n)
        refusef("selvane:sizeMismatch", text,
                "x and y must be vectors of one length n and G, B, b have n rows (n = %lld)", (long long)n);
    if (colsof(B) < r)
        refusef("selvane:sizeMismatch", text, "B needs at least as many columns as G (%lld)", (long long)r);
    if (residual && (rowsof(prhs[5]) != n || colsof(prhs[5]) != k))
        refusef("selvane:sizeMismatch", text, "z must be of b's size, %lld by %lld", (long long)n, (long long)k);
    // The solver's working matrix for one block of right-hand sides (blocks.h); the residual needs no more
    // than the n x r and n x k arrays that the checks above have let through.
    if (!residual && n > 0 && k > 0 && solveblock(n, r, k) == 0)
        refuse("selvane:badArgument", "C is too large for 32-bit indexing: its working matrix (2n rows on r+1 "
                                      "generator columns) would exceed 2^31-1 entries");
    for (int i = 0; i < nrhs; ++i)
        if (!allfinite(prhs[i])) refusef("selvane:notFinite", text, "%s must be finite (no Inf or NaN)", names[i]);

    if (residual) {
        const mxArray *z = prhs[5];
        // Only outputs are made before the routine, which may raise: the host reclaims them then.
        plhs[0] = mxCreateNumericMatrix_700(int(n), int(k), mxDOUBLE_CLASS, mxCOMPLEX);
        if (nlhs >= 2) plhs[1] = mxCreateNumericMatrix_700(1, int(k), mxDOUBLE_CLASS, mxREAL);
        double norm = 0.0;
        cauchyresidual(int32_t(n), int32_t(r), int32_t(k), mxGetPr(x), imagof(x), mxGetPr(y), imagof(y), mxGetPr(G),
                       imagof(G), rowsof(G), mxGetPr(B), imagof(B), rowsof(B), mxGetPr(b), imagof(b), mxGetPr(z),
                       imagof(z), mxGetPr(plhs[0]), mxGetPi(plhs[0]), nlhs >= 2 ? mxGetPr(plhs[1]) : nullptr,
                       nlhs >= 3 ? &norm : nullptr);
        if (nlhs >= 3) {
            plhs[2] = mxCreateNumericMatrix_700(1, 1, mxDOUBLE_CLASS, mxREAL);
            *mxGetPr(plhs[2]) = norm;
        }
        return;
    }
    plhs[0] = mxCreateNumericMatrix_700(int(n), int(k), mxDOUBLE_CLASS, mxCOMPLEX);
    const int32_t zero = cauchysolve(int32_t(n), int32_t(r), int32_t(k), mxGetPr(x), imagof(x), mxGetPr(y), imagof(y),
                                     mxGetPr(G), imagof(G), rowsof(G), mxGetPr(B), imagof(B), rowsof(B), mxGetPr(b),
                                     imagof(b), mxGetPr(plhs[0]), mxGetPi(plhs[0]));
    if (zero < 0) refuse("selvane:notFinite", "the nodes are too large (|re|+|im| must stay below realmax/2)");
    if (zero > 0)
        refusef("selvane:singular", text, "C is singular: the pivot of step %d of %lld is exactly zero", int(zero),
                (long long)n);
}
