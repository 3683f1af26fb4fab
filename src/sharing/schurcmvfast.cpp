/*
 * schurcmvfast.cpp -- mode 1 on the range kernels and a team.
 *
 * Every row of G and every row of B past n1 goes through the n1 steps on
 * its own (schurcmvsteps.h), so the schedule is one pass: the rows and the
 * columns, counted together, cut into chunks, each of which the kernel runs
 * through all the steps with its rows in registers.  The reference ends
 * after the first step whose entries meet equal nodes; here every chunk
 * notes whether any of its entries did, and the call ends in "Null
 * denominator" just the same (what the outputs hold then is never handed
 * back).
 */
#include "sharing/fastpaths.h"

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

/* Items lo..hi-1 of the n2 rows and then the n3 columns. */
void mvchunk(void *ctx, int32_t c)
{
    mvwork &w = *static_cast<mvwork *>(ctx);
    const mvproblem &mv = *w.mv;
    const range items = chunkof(0, mv.n2 + mv.n3, c, w.nchunks, 4);
    const int32_t rlo = std::min(items.lo, mv.n2), rhi = std::min(items.hi, mv.n2);
    const int32_t clo = std::max(items.lo, mv.n2) - mv.n2, chi = std::max(items.hi, mv.n2) - mv.n2;
    bool zero = false;
    if (rlo < rhi) zero |= w.k->mvrange(mv.c, mv.n1, mv.n1 + rlo, mv.n1 + rhi, mvside::rows);
    if (clo < chi) zero |= w.k->mvrange(mv.c, mv.n1, mv.n1 + clo, mv.n1 + chi, mvside::columns);
    if (zero) w.zero.store(true, std::memory_order_relaxed);
}

int32_t mvplan(void *ctx)
{
    mvwork &w = *static_cast<mvwork *>(ctx);
    if (w.planned) return 0;
    w.planned = true;
    return w.nchunks;
}

}  // namespace

bool schurcmvfast(const mvproblem &mv, corepath path)
{
    const int32_t items = mv.n2 + mv.n3;
    if (mv.n1 <= 0 || items <= 0) return false;
    mvwork w;
    w.mv = &mv;
    w.k = path.k == kernel::avx2 ? &avx2kernels : &sse2kernels;
    // Several chunks a member, so that a member that falls behind has its chunks taken by the others.
    w.nchunks = path.threads <= 1 ? 1 : std::min<int32_t>({(items + 11) / 12, 8 * path.threads, maxchunks});
    w.planned = false;
    w.zero.store(false, std::memory_order_relaxed);
    runschedule(schedule{&w, mvchunk, mvplan, nullptr}, path.threads);
    return w.zero.load(std::memory_order_relaxed);
}
