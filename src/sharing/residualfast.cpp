/*
 * residualfast.cpp -- the residual on the vector kernels and a team.
 *
 * Every row of the residual is independent (steps/residual.h), so the
 * schedule is one pass: the rows cut into chunks of whole vectors, each
 * chunk's rows done by the kernel through every column.  Which member
 * does a chunk changes nothing of its bits.
 */
#include "sharing/residualfast.h"

#include "kernels/kernels.h"
#include "sharing/schedule.h"

#include <algorithm>
#include <atomic>

namespace {

struct rowswork {
    const residualwork *w;
    const residualset *k;
    int32_t nchunks;
    bool planned;
    std::atomic<bool> zero;
};

void rowschunk(void *ctx, int32_t c)
{
    rowswork &rw = *static_cast<rowswork *>(ctx);
    const range rows = chunkof(0, rw.w->n, c, rw.nchunks, 8);
    if (rows.hi > rows.lo && rw.k->rows(*rw.w, rows.lo, rows.hi)) rw.zero.store(true, std::memory_order_relaxed);
}

int32_t rowsplan(void *ctx)
{
    rowswork &rw = *static_cast<rowswork *>(ctx);
    if (rw.planned) return 0;
    rw.planned = true;
    return rw.nchunks;
}

}  // namespace

double residualunits(const residualwork &w)
{
    // Each entry: its numerator (some 8 units a generator column in exact products and sums) and
    // quotient (some 16); each column of z: its exact product and sums (some 10).
    return double(w.n) * double(w.n) * (8.0 * w.r + 16.0 + 10.0 * w.k);
}

bool residualrun(const residualwork &w, corepath path)
{
    if (w.n <= 0) return false;
    rowswork rw;
    rw.w = &w;
    rw.k = &residualsof(path.k);
    // Several chunks a member, so that a member that falls behind has its chunks taken by the others.
    rw.nchunks = path.threads <= 1 ? 1 : std::min<int32_t>({(w.n + 7) / 8, 8 * path.threads, maxchunks});
    rw.planned = false;
    rw.zero.store(false, std::memory_order_relaxed);
    runschedule(schedule{&rw, rowschunk, rowsplan, nullptr}, path.threads);
    return rw.zero.load(std::memory_order_relaxed);
}
