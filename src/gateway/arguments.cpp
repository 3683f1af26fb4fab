/*
 * arguments.cpp -- the refusals and array checks shared by the gateways.
 */
#include "gateway/arguments.h"

#include "routines/host.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

// Turns bad inputs into host errors and answers the class and shape questions the gateways ask.
// Refusals end in refuse, which leaves through the host's error call, so code after a check may
// assume it held. Run checkarray before the shape helpers, which work in 32-bit counts.
void refuse(const char *id, const char *text)
{
    mexErrMsgIdAndTxt(id, "%s", text);
    __builtin_unreachable();
}

void refusef(const char *id, messagetext &text, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    // The reference parameter keeps the array type, so sizeof gives 256; longer messages are cut
    // to 255 characters.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    refuse(id, text);
}

bool numericorlogical(const mxArray *a)
{
    switch (mxGetClassID(a)) {
    case mxLOGICAL_CLASS:
    case mxDOUBLE_CLASS:
    case mxSINGLE_CLASS:
    case mxINT8_CLASS:
    case mxUINT8_CLASS:
    case mxINT16_CLASS:
    case mxUINT16_CLASS:
    case mxINT32_CLASS:
    case mxUINT32_CLASS:
    case mxINT64_CLASS:
    case mxUINT64_CLASS: return true;
    default: return false;
    }
}

void checkarray(const mxArray *a, const char *name, messagetext &text)
{
    if (mxGetClassID(a) != mxDOUBLE_CLASS) refusef("selvane:badArgument", text, "%s must be of class double", name);
    if (mxIsSparse(a)) refusef("selvane:badArgument", text, "%s must be a full array, not sparse", name);
    if (!dimsfit(a) || mxGetNumberOfElements(a) > INT32_MAX)
        refusef("selvane:badArgument", text, "%s has a dimension or element count beyond 32-bit indexing", name);
}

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

// A 2x3x4 array fails, as 6 differs from 24. The product is widened first because 100000x100000x0
// passes the count check yet overflows 32 bits.
bool ismatrix(const mxArray *a) { return int64_t(rowsof(a)) * colsof(a) == int64_t(mxGetNumberOfElements(a)); }

// Looks at two dimensions only, so 1x5x3 passes; call ismatrix too.
bool isvector(const mxArray *a) { return rowsof(a) == 1 || colsof(a) == 1 || mxGetNumberOfElements(a) == 0; }

const double *imagof(const mxArray *a) { return mxIsComplex(a) ? mxGetPi(a) : nullptr; }

bool allfinite(const mxArray *a)
{
    const size_t n = mxGetNumberOfElements(a);
    const double *re = mxGetPr(a), *im = imagof(a);
    // An empty array passes.
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(re[i]) || (im && !std::isfinite(im[i]))) return false;
    return true;
}
