/*
 * environment.h -- what the environment asks of a call, read at every call
 * on the calling thread.
 *
 *   SELVANE_KERNEL       scalar | sse2 | avx2 | avx512 | auto (default).
 *                        Unset or any other value means auto: the widest
 *                        the CPU runs (avx512, avx2, sse2); avx2 or avx512
 *                        without it falls back to the widest there is.
 *   SELVANE_NUM_THREADS  a count N >= 1 of decimal digits: N threads at every
 *                        size (fewer only when the call has fewer rows of
 *                        work than N), at most the CPUs this process may run
 *                        on; a larger N means all of them.  Not on the
 *                        scalar kernel, the reference: it runs on the
 *                        calling thread alone.  Unset, empty or
 *                        anything else (0, a sign, spaces, letters): the
 *                        default count, chosen by the call.
 */
#ifndef SELVANE_ENVIRONMENT_H
#define SELVANE_ENVIRONMENT_H

#include "kernels/kernels.h"

/* SELVANE_KERNEL as above, read now. */
kernel kernelfromenvironment();

/*
 * SELVANE_NUM_THREADS as a thread count, capped at usablecpus(); 0 when it
 * is unset, empty or not a positive decimal count (the caller then chooses).
 */
int threadsfromenvironment();

#endif
