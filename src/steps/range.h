/*
 * range.h -- a run of positions lo..hi-1 of rows or columns: what a step's
 * routines work on and what the work sharing cuts a pass into.
 */
#ifndef SELVANE_RANGE_H
#define SELVANE_RANGE_H

#include <cstdint>

/* Positions lo..hi-1. */
struct range {
    int32_t lo, hi;
};

inline int32_t lengthof(range r) { return r.hi > r.lo ? r.hi - r.lo : 0; }

#endif
