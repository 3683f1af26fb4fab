/*
 * scratch.h -- what a call may do with scratch storage from the host.
 *
 * The routines take O(n) scratch: a few vectors as long as the block sizes,
 * plus, with threads, a little per thread.  Tests require that and that a
 * call gives everything back, but not how many blocks there are, their
 * order or sizes: those are the implementation's to choose.
 */
#ifndef SELVANE_TESTING_SCRATCH_H
#define SELVANE_TESTING_SCRATCH_H

#include "mexhost.h"

#include <cstdint>
#include <string>

namespace scratch {

/* The most bytes of mxCalloc blocks held at once during the call. */
int64_t peakbytes(const mexhost::callresult &r);

/* The thread count a call runs with: SELVANE_NUM_THREADS, or the cores. */
int threadcount();

/*
 * The allowance for a call whose vectors are `length` long (n1+n2 for mode
 * 0, n1+n2+n3 for mode 1): 16 vectors of that many doubles, 16
 * more as slack for small sizes, and 4 KiB for each thread.
 */
int64_t allowance(int64_t length, int threads);

/*
 * "" when r held no more than the allowance at any time and left nothing
 * (leftblocks == 0); otherwise what it did.
 */
std::string trouble(const mexhost::callresult &r, int64_t length);

/* Only the bound, for calls that may leave their scratch to the host. */
std::string boundtrouble(const mexhost::callresult &r, int64_t length);

}  // namespace scratch

#endif
