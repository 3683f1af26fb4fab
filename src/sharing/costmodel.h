/*
 * costmodel.h -- what a call's work costs, and the path it runs on.
 *
 * One unit is a complex product and sum of an entry's inner product or of
 * a generator update, with its share of the division of the entry; what a
 * unit costs one core falls with the lanes of the kernel (unitseconds in
 * costmodel.cpp, from the measurements of bench/README.md).  A row or column
 * of a pass costs an entry and an update over r generator columns,
 * 2*(r + 1) units; a pass is its rows and columns, each group of positions
 * weighed by the rows and columns that one of its positions stands for.
 * The same units cut a pass into chunks (passes.cpp), watch a team
 * (schedule.h) and choose the team of a call (choosepath).
 */
#ifndef SELVANE_COSTMODEL_H
#define SELVANE_COSTMODEL_H

#include "kernels/kernels.h"
#include "steps/rangework.h"

#include <cstdint>

/* The rows and columns that one position of each group of a pass stands for. */
struct passweights {
    double mid, sides, bottom;
};

/* The units of one row or column of a pass: an entry and an update over r generator columns. */
inline double rowunits(int32_t r) { return 2.0 * (double(r) + 1.0); }

/* The units of a pass of these groups over r generator columns. */
double passunits(const passgroups &g, passweights w, int32_t r);

/* The kernels of a call and the most threads it may use. */
struct corepath {
    kernel k;  // scalar: the reference, on the calling thread
    int threads;
    bool watched;  // the thread count is the default: a team that does not pay ends (schedule.h)
};

/*
 * The path of a call of `passes` passes and `units` units in all, over
 * `items` rows and columns at most.  SELVANE_KERNEL chooses the kernels and
 * SELVANE_NUM_THREADS fixes the team (up to the CPUs); by default the team
 * is as large as pays, and no larger than the CPUs that other programs
 * leave free.
 */
corepath choosepath(double units, double passes, int64_t items);

#endif
