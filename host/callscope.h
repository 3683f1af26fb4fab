/*
 * callscope.h -- the host's record of the call in progress.
 *
 * libmx notes here every block it hands out and every array it creates while
 * a call is running, so that the caller's side (mexhost.cpp) can reclaim what
 * the call left behind, as MATLAB does when a MEX-file returns or fails.
 */
#ifndef SELVANE_HOST_CALLSCOPE_H
#define SELVANE_HOST_CALLSCOPE_H

#include "mexhost.h"

#include <set>
#include <vector>

namespace mexhost {
namespace detail {

struct callscope {
    bool active = false;
    std::set<void *> blocks;     // mxCalloc blocks not yet freed
    std::set<mxArray *> arrays;  // arrays created during the call
    std::vector<blockevent> log;
};

callscope &scope();

// A new zero-filled array of the given class and shape (defined in libmx).
mxArray *makearray(mxClassID classid, const std::vector<int> &dims, bool complex);
void setsparse(mxArray *a, bool sparse);

}  // namespace detail
}  // namespace mexhost

#endif
