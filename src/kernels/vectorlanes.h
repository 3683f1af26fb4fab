/*
 * vectorlanes.h -- what the vector types of the instruction sets share:
 * lanes<V> (steps/lanes.h) for a GCC vector of doubles V, with M the vector
 * of 64-bit integers of the same size, written once in the vector
 * extension's own operations.  An instruction set's lanes_*.h derives its
 * lanes<V> from it, and replaces what its compiler would lower badly.
 */
#ifndef SELVANE_VECTORLANES_H
#define SELVANE_VECTORLANES_H

#include "steps/lanes.h"

#include <cstdint>

template <typename V, typename M>
struct vectorlanes {
    static constexpr int n = int(sizeof(V) / sizeof(double));
    static_assert(sizeof(M) == sizeof(V), "a mask lane for each double");

    static SELVANE_INLINE V abs(V a) { return (V)((M)a & INT64_MAX); }
    static SELVANE_INLINE auto larger(V a, V b) { return a > b; }

    template <typename K>
    static SELVANE_INLINE V blend(K m, V a, V b)
    {
        return m ? a : b;
    }
};

#endif
