/*
 * host.h -- the host services the module calls, as it calls them.
 *
 * The module is written against the classic MEX interface with 32-bit
 * dimension vectors (mxGetDimensions_700, mxCreateNumericMatrix_700).  The
 * build puts one host's mex.h on the include path: the stand-in host's, or
 * MATLAB's (with MX_COMPAT_32), both of which declare those entry points, or
 * GNU Octave's, whose interface has 64-bit dimensions and no *_700 names.
 * For Octave the few differences are bridged here, so that the rest of the
 * module reads the same for every host.
 */
#ifndef SELVANE_HOST_H
#define SELVANE_HOST_H

#include "mex.h"

#include <cstdint>

#ifdef SELVANE_OCTAVE

inline mxArray *mxCreateNumericMatrix_700(int m, int n, mxClassID classid, mxComplexity flag)
{
    return mxCreateNumericMatrix(m, n, classid, flag);
}

#endif

/*
 * nulldenominator -- raise "Null denominator": an entry was needed whose row
 * and column nodes coincide.  The one place the core raises an error; it
 * never returns.
 */
[[noreturn]] inline void nulldenominator()
{
    mexErrMsgIdAndTxt("selvane:nullDenominator", "%s", "Null denominator");
    __builtin_unreachable();
}

/*
 * hostdims -- the row and column counts of host array a in the routines'
 * form: a pointer to two signed 32-bit integers (rows, columns).  Hosts with
 * 32-bit dimension vectors hand theirs out unchanged; for Octave the counts
 * are copied into store, which the caller provides.  The gateway refuses
 * arrays whose counts do not fit before any routine reads them.
 */
inline const int32_t *hostdims(const mxArray *a, int32_t store[2])
{
#ifdef SELVANE_OCTAVE
    const mwSize *d = mxGetDimensions(a);
    store[0] = static_cast<int32_t>(d[0]);
    store[1] = static_cast<int32_t>(d[1]);
    return store;
#else
    (void)store;
    return reinterpret_cast<const int32_t *>(mxGetDimensions_700(a));
#endif
}

/*
 * dimsfit -- whether the row and column counts of a fit the routines'
 * signed 32-bit indexing.  Only Octave's dimension vectors can be wider.
 */
inline bool dimsfit(const mxArray *a)
{
#ifdef SELVANE_OCTAVE
    const mwSize *d = mxGetDimensions(a);
    return d[0] <= INT32_MAX && d[1] <= INT32_MAX;
#else
    (void)a;
    return true;
#endif
}

#endif
