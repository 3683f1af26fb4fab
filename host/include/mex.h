/*
 * mex.h -- the MEX interface of the stand-in host.
 *
 * The module is written against the host services that a MEX-file receives
 * from MATLAB: error raising, array access, array creation and call-scoped
 * storage.  This header declares exactly those services, with the C linkage
 * and the 32-bit dimension entry points (the *_700 forms) of the classic MEX
 * interface, so that the module builds and runs without MATLAB.  It is our
 * own description of that interface, written from what the module relies on.
 */
#ifndef SELVANE_HOST_MEX_H
#define SELVANE_HOST_MEX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An array owned by the host: class, shape, complexity and data. */
typedef struct mxArray_tag mxArray;

/* Array classes, numbered as the MEX interface numbers them. */
typedef enum {
    mxUNKNOWN_CLASS = 0,
    mxCELL_CLASS,
    mxSTRUCT_CLASS,
    mxLOGICAL_CLASS,
    mxCHAR_CLASS,
    mxVOID_CLASS,
    mxDOUBLE_CLASS,
    mxSINGLE_CLASS,
    mxINT8_CLASS,
    mxUINT8_CLASS,
    mxINT16_CLASS,
    mxUINT16_CLASS,
    mxINT32_CLASS,
    mxUINT32_CLASS,
    mxINT64_CLASS,
    mxUINT64_CLASS,
    mxFUNCTION_CLASS
} mxClassID;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

/* Raise an error: never returns; the host abandons the current call. */
void mexErrMsgTxt(const char *message) __attribute__((noreturn));
/* The same with an identifier ("component:mnemonic") by which the caller can
   tell errors apart; the message is formatted from a printf template and the
   arguments after it. */
void mexErrMsgIdAndTxt(const char *identifier, const char *format, ...) __attribute__((noreturn, format(printf, 2, 3)));

/* Array access. */
bool mxIsComplex(const mxArray *a);
bool mxIsSparse(const mxArray *a);
mxClassID mxGetClassID(const mxArray *a);
size_t mxGetNumberOfElements(const mxArray *a);
double mxGetScalar(const mxArray *a);
double *mxGetPr(const mxArray *a);
double *mxGetPi(const mxArray *a);
const int *mxGetDimensions_700(const mxArray *a);

/* Array creation and release. */
mxArray *mxDuplicateArray(const mxArray *a);
mxArray *mxCreateNumericMatrix_700(int m, int n, mxClassID classid, mxComplexity flag);
void mxDestroyArray(mxArray *a);

/* Call-scoped storage and machine constants. */
void *mxCalloc(size_t n, size_t size);
void mxFree(void *p);
double mxGetEps(void);

/* The gateway every MEX-file exports. */
void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

#ifdef __cplusplus
}
#endif

#endif
