/*
 * selvane.cpp -- the MEX gateway.
 *
 *   [x, y, G, B, flag] = selvane(mode, n1, n2, x, y, G, B, pivot [, n3])
 *
 * Checks the call, reads the integer scalars, makes the five outputs (deep
 * copies of x, y, G, B and a 1x1 real flag) and runs one elimination routine
 * in place on the copies: schurc for mode 0, schurcmv for mode 1.  The
 * caller's arrays are never written.
 *
 * The checks run in a fixed order and the first failure raises its message
 * with an identifier by which a caller can catch it:
 *
 *   selvane:nargin       fewer than eight inputs, or mode 1 without n3
 *   selvane:nargout      not exactly five outputs
 *   selvane:notComplex   x, y, G or B without imaginary parts
 *   selvane:badMode      mode neither 0 nor 1 (after the outputs exist)
 *   selvane:badArgument  everything the routines rely on: scalars that are
 *                        finite integers in the 32-bit range, sizes that are
 *                        not negative, full double arrays whose element
 *                        counts fit 32-bit indexing, and arrays as long as
 *                        the mode and block sizes demand; a scalar that
 *                        cannot be read at all (empty, or not numeric or
 *                        logical) is refused where it is read
 *
 * The routines raise one more, selvane:nullDenominator (host.h).
 *
 * Larger arrays than needed are accepted.  Entries of x and y and rows of G
 * and B past the ones the mode needs are never touched.  Columns of B past
 * the r columns of G take no part in any entry: mode 1 leaves them as they
 * are, mode 0 updates them along with the others in every row of B that it
 * updates.
 */
#include "gateway/arguments.h"
#include "routines/host.h"
#include "routines/schur.h"

#include <cmath>
#include <cstdint>

namespace {

/* A scalar input: lround of the real part of its first element. */
struct scalar {
    int32_t value;
    bool fits;  // false when that real part is NaN, infinite or rounds outside int32
};

scalar readscalar(const mxArray *a, const char *name, messagetext &text)
{
    if (!numericorlogical(a) || mxIsSparse(a) || mxGetNumberOfElements(a) == 0)
        refusef("selvane:badArgument", text, "%s must be a full, non-empty numeric or logical scalar", name);
    // Doubles are read from their storage; other classes by their value.
    const double v = mxGetClassID(a) == mxDOUBLE_CLASS ? mxGetPr(a)[0] : mxGetScalar(a);
    if (!(v > -2147483648.5 && v < 2147483647.5)) return {0, false};
    return {static_cast<int32_t>(std::lround(v)), true};
}

void checkscalar(scalar s, const char *name, bool count, messagetext &text)
{
    if (!s.fits) refusef("selvane:badArgument", text, "%s must be finite and round to a 32-bit integer", name);
    if (count && s.value < 0) refusef("selvane:badArgument", text, "%s must not be negative", name);
}

/* What the routine of one mode needs of x, y, G and B. */
struct needs {
    int64_t x, y, Grows, Brows;
};

needs sizesfor(int32_t mode, int64_t n1, int64_t n2, int64_t n3)
{
    if (mode == 0) return {n1 + 2 * n2, 2 * n1 + n2, n1 + 2 * n2, 2 * n1 + n2};
    return {n1 + n2, n1 + n3, n1 + n2, n1 + n3};
}

void checksize(int64_t have, int64_t need, const char *name, const char *unit, messagetext &text)
{
    if (have < need)
        refusef("selvane:badArgument", text,
                "%s must have at least %lld %s for this mode and these block sizes, not %lld", name,
                static_cast<long long>(need), unit, static_cast<long long>(have));
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
    messagetext text;

    if (nrhs <= 7) refuse("selvane:nargin", "Wrong number of input arguments");
    if (nlhs != 5) refuse("selvane:nargout", "Wrong number of output arguments");
    for (int i = 3; i <= 6; ++i)
        if (!mxIsComplex(prhs[i])) refuse("selvane:notComplex", "Wrong type of input arguments");

    const scalar mode = readscalar(prhs[0], "mode", text);
    const scalar n1 = readscalar(prhs[1], "n1", text);
    const scalar n2 = readscalar(prhs[2], "n2", text);
    const scalar pivot = readscalar(prhs[7], "pivot", text);
    const bool mode1 = mode.fits && mode.value == 1;
    if (mode1 && nrhs < 9) refuse("selvane:nargin", "Wrong number of input arguments");  // no n3 to read
    const scalar n3 = mode1 ? readscalar(prhs[8], "n3", text) : scalar{0, true};

    for (int i = 0; i < 4; ++i) plhs[i] = mxDuplicateArray(prhs[3 + i]);
    plhs[4] = mxCreateNumericMatrix_700(1, 1, mxDOUBLE_CLASS, mxREAL);

    int32_t storeG[2], storeB[2];
    const int32_t *dimsG = hostdims(plhs[2], storeG);
    const int32_t *dimsB = hostdims(plhs[3], storeB);
    double *xre = mxGetPr(plhs[0]), *xim = mxGetPi(plhs[0]);
    double *yre = mxGetPr(plhs[1]), *yim = mxGetPi(plhs[1]);
    double *Gre = mxGetPr(plhs[2]), *Gim = mxGetPi(plhs[2]);
    double *Bre = mxGetPr(plhs[3]), *Bim = mxGetPi(plhs[3]);
    double *flag = mxGetPr(plhs[4]);

    if (!mode.fits || (mode.value != 0 && mode.value != 1)) refuse("selvane:badMode", "First arguments is wrong");

    checkscalar(n1, "n1", true, text);
    checkscalar(n2, "n2", true, text);
    checkscalar(pivot, "pivot", false, text);
    if (mode1) checkscalar(n3, "n3", true, text);
    const char *names[4] = {"x", "y", "G", "B"};
    for (int i = 0; i < 4; ++i) checkarray(prhs[3 + i], names[i], text);
    const needs need = sizesfor(mode.value, n1.value, n2.value, n3.value);
    checksize(static_cast<int64_t>(mxGetNumberOfElements(prhs[3])), need.x, "x", "elements", text);
    checksize(static_cast<int64_t>(mxGetNumberOfElements(prhs[4])), need.y, "y", "elements", text);
    checksize(dimsG[0], need.Grows, "G", "rows", text);
    checksize(dimsB[0], need.Brows, "B", "rows", text);
    if (dimsB[1] < dimsG[1])
        refusef("selvane:badArgument", text, "B must have at least as many columns as G (%d), not %d", dimsG[1],
                dimsB[1]);

    if (mode.value == 0)
        schurc(n1.value, n2.value, xre, xim, yre, yim, Gre, Gim, Bre, Bim, dimsG, dimsB, pivot.value, flag);
    else {
        schurcmv(n1.value, n2.value, xre, xim, yre, yim, Gre, Gim, Bre, Bim, dimsG, dimsB, n3.value);
        *flag = 0.0;
    }
}
