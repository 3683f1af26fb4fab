/*
 * schurcmvfast.cpp -- mode 1 on the vector kernels and a team.
 *
 * Every row of G and every row of B past n1 goes through the n1 steps on
 * its own (steps/schurcmvsteps.h), so the schedule is one pass: the rows
 * and the columns, counted together, cut into chunks, each of which the
 * kernel runs through all the steps with its rows in registers.  Every
 * chunk notes whether any of its entries met equal nodes, and the call
 * ends in "Null denominator" (what the outputs hold then is never handed
 * back).
 */
#include "sharing/schurcmvfast.h"

#include "sharing/schedule.h"

#include <algorithm>
#include <atomic>

namespace {

struct mvwork {
    const mvproblem *mv;
    const kernelset *k;
    int32_t nchunks;
    bool planned;
    std::atomic<bool> zero;
};

void mvchunk(void *ctx, int32_t c)
{
    mvwork &w = *static_cast<mvwork *>(ctx);
    const range items = chunkof(0, w.mv->n2 + w.mv->n3, c, w.nchunks, 4);
    if (mvitems(*w.mv, *w.k, items.lo, items.hi)) w.zero.store(true, std::memory_order_relaxed);
}

int32_t mvplan(void *ctx)
{
    mvwork &w = *static_cast<mvwork *>(ctx);
    if (w.planned) return 0;
    w.planned = true;
    return w.nchunks;
}

}  // namespace

double schurcmvunits(const mvproblem &mv)
{
    // One pass: every row and column through all n1 steps, an entry and an update each.
    return double(mv.n1) * (double(mv.n2) + double(mv.n3)) * rowunits(mv.c.r);
}

bool schurcmvfast(const mvproblem &mv, corepath path)
{
    const int32_t items = mv.n2 + mv.n3;
    if (mv.n1 <= 0 || items <= 0) return false;
    mvwork w;
    w.mv = &mv;
    w.k = &kernelsof(path.k);
    // Several chunks a member, so that a member that falls behind has its chunks taken by the others.
    w.nchunks = path.threads <= 1 ? 1 : std::min<int32_t>({(items + 11) / 12, 8 * path.threads, maxchunks});
    w.planned = false;
    w.zero.store(false, std::memory_order_relaxed);
    runschedule(schedule{&w, mvchunk, mvplan, nullptr}, path.threads);
    return w.zero.load(std::memory_order_relaxed);
}
