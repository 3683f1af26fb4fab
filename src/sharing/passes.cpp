/*
 * passes.cpp -- the passes of an elimination cut into chunks and shared
 * out (passes.h).
 */
#include "sharing/passes.h"

#include "sharing/schedule.h"

#include <algorithm>
#include <atomic>

namespace {

/*
 * Chunks of a pass: one or two per member, so that the members that are
 * ahead can take over the chunks of one that falls behind, and each of a
 * few hundred rows and columns at least where the pass is large enough:
 * members whose chunks meet share the cache lines near their edges, in
 * every array they write, and small chunks spend their time handing those
 * lines back and forth.
 */
const int32_t chunksamember = 2;
const int32_t passchunks = chunksamember * maxshares;
const int32_t chunkitems = 256;

/*
 * A chunk's positions in each group start and end on whole vectors of this
 * many from the group's first: a multiple of two and four lanes, so that on
 * SSE2 and AVX2 only a group's last chunk ends in single values (on
 * AVX-512, a chunk may end in half a vector).
 */
const int32_t chunkvector = 4;

/* The time a chunk has taken over some passes and the units it did, on a cache line of its own. */
struct alignas(64) chunkpace {
    double seconds;
    double units;
};

struct passwork {
    const stepping *e;
    int threads;
    int32_t r;  // the generator columns of every row and column

    passgroups pass;              // the pass under way
    int32_t nchunks;              // its chunks (-1 before the first)
    candidate cands[passchunks];  // per chunk: its best candidate for the next pivot
    std::atomic<bool> zero;       // a chunk of this pass met equal nodes

    // The shares of a pass of fullchunks chunks: chunk c has the units from cut[c] to cut[c+1] of them.
    int32_t fullchunks;
    double cut[passchunks + 1];
    chunkpace paces[passchunks];  // since the last cut
    int32_t sincecut;             // passes since then
};

/* ------------------------------------------------------------------ */
/* Cutting a pass                                                     */

/* The positions of each group of the pass, from its first, that u of its weighed rows and columns reach: whole vectors. */
passgroups upto(const passwork &w, double u)
{
    const passweights wt = w.e->weights;
    auto part = [](range g, double weight, double &left) {
        const int32_t n = lengthof(g);
        const double take = left / weight;
        left -= double(n) * weight;
        const int32_t k = take >= n ? n : int32_t(std::max(take, 0.0)) / chunkvector * chunkvector;
        return range{g.lo, g.lo + k};
    };
    double left = u;
    const range mid = part(w.pass.mid, wt.mid, left);
    const range sides = part(w.pass.sides, wt.sides, left);
    const range bottom = part(w.pass.bottom, wt.bottom, left);
    return {mid, sides, bottom};
}

/* The size of the pass: its rows and columns, as the weights count them. */
double weighedsize(const passwork &w) { return passunits(w.pass, w.e->weights, 0) / rowunits(0); }

/* Where chunk c's share starts, as a fraction of the pass. */
double sharefrom(const passwork &w, int32_t c) { return w.nchunks == w.fullchunks ? w.cut[c] : double(c) / w.nchunks; }

/* Chunk c of the pass: from the end of chunk c-1's share to the end of its own, in each group. */
passgroups partof(const passwork &w, int32_t c)
{
    const double total = weighedsize(w);
    auto end = [&](int32_t u) { return u >= w.nchunks ? total : total * sharefrom(w, u); };
    const passgroups a = upto(w, end(c)), b = c + 1 >= w.nchunks ? w.pass : upto(w, end(c + 1));
    return {{a.mid.hi, b.mid.hi}, {a.sides.hi, b.sides.hi}, {a.bottom.hi, b.bottom.hi}};
}

/* The chunks of a pass of these groups: 0 if it has no rows or columns. */
int32_t chunksof(const passwork &w)
{
    const int32_t items = lengthof(w.pass.mid) + lengthof(w.pass.sides) + lengthof(w.pass.bottom);
    if (items <= 0) return 0;
    if (w.threads <= 1) return 1;
    const int32_t wanted = std::max(w.threads, items / chunkitems);  // a chunk for every member at least
    return std::max(1, std::min({w.fullchunks, wanted, items / chunkvector}));
}

/*
 * The members' CPUs do not all run at one speed, and other programs take
 * some of them for a while: so every cutevery passes the shares are cut
 * again, each member's in proportion to the pace (units a second) it kept
 * over its chunks since the last cut, held within a third and three times
 * the mean pace, and half-way from the old share to that; a member's
 * chunks split its share evenly.  A member does its own share's chunks
 * from pass to pass as a rule (schedule.h), so their pace is its own.  It
 * is taken over all of them, not chunk by chunk: the first hundred or so
 * positions of a member's share, where another member's share ends just
 * before them, run three to five times slower than the rest, and a pace
 * taken chunk by chunk would cut the first chunk ever shorter for it.
 */
const int32_t cutevery = 64;

void recut(passwork &w)
{
    const int32_t n = w.fullchunks;
    const int shares = teamshares(w.threads);
    double rate[maxshares], mean = 0.0;
    for (int m = 0; m < shares; ++m) {
        chunkpace p = {0.0, 0.0};
        for (int32_t c = sharestart(n, m, shares); c < sharestart(n, m + 1, shares); ++c) {
            p.seconds += w.paces[c].seconds;
            p.units += w.paces[c].units;
            w.paces[c] = {0.0, 0.0};
        }
        rate[m] = p.seconds > 0.0 ? p.units / p.seconds : 0.0;
        mean += rate[m] / shares;
    }
    w.sincecut = 0;
    if (!(mean > 0.0)) return;
    double sum = 0.0;
    for (int m = 0; m < shares; ++m) sum += rate[m] = std::min(3.0 * mean, std::max(mean / 3.0, rate[m]));
    double share[maxshares];
    for (int m = 0; m < shares; ++m) {
        const int32_t first = sharestart(n, m, shares), last = sharestart(n, m + 1, shares);
        share[m] = 0.5 * (w.cut[last] - w.cut[first]) + 0.5 * rate[m] / sum;
    }
    for (int m = 0; m < shares; ++m) {
        const int32_t first = sharestart(n, m, shares), last = sharestart(n, m + 1, shares);
        for (int32_t c = first; c < last; ++c)
            w.cut[c + 1] = w.cut[first] + share[m] * (c + 1 - first) / (last - first);
    }
    w.cut[n] = 1.0;
}

/* ------------------------------------------------------------------ */
/* The schedule's callbacks                                           */

void chunk(void *ctx, int32_t c)
{
    passwork &w = *static_cast<passwork *>(ctx);
    const double start = w.threads > 1 ? seconds() : 0.0;
    const passgroups part = partof(w, c);
    w.cands[c] = nocandidate();
    if (w.e->part(w.e->ctx, part, w.cands[c])) w.zero.store(true, std::memory_order_relaxed);
    if (w.threads > 1) {
        w.paces[c].seconds += seconds() - start;
        w.paces[c].units += passunits(part, w.e->weights, w.r);
    }
}

int32_t plan(void *ctx)
{
    passwork &w = *static_cast<passwork *>(ctx);
    for (;;) {
        if (w.zero.load(std::memory_order_relaxed)) return 0;
        const int32_t ncands = std::max(w.nchunks, 0);
        if (w.nchunks == w.fullchunks && ++w.sincecut >= cutevery) recut(w);
        if (!w.e->nextpass(w.e->ctx, w.cands, ncands, w.pass)) return 0;
        w.nchunks = chunksof(w);
        if (w.nchunks > 0) return w.nchunks;
    }
}

/* The work of the pass just planned, for a watched team. */
double work(void *ctx)
{
    const passwork &w = *static_cast<const passwork *>(ctx);
    return passunits(w.pass, w.e->weights, w.r);
}

}  // namespace

bool runpasses(const stepping &e, int threads, bool watched)
{
    passwork w;
    w.e = &e;
    w.threads = threads;
    w.r = e.r;
    w.pass = {};
    w.nchunks = -1;
    w.zero.store(false, std::memory_order_relaxed);
    w.fullchunks = chunksamember * teamshares(threads);
    for (int32_t c = 0; c <= w.fullchunks; ++c) w.cut[c] = double(c) / w.fullchunks;
    for (chunkpace &p : w.paces) p = {0.0, 0.0};
    w.sincecut = 0;
    runschedule(schedule{&w, chunk, plan, watched ? work : nullptr}, threads);
    return w.zero.load(std::memory_order_relaxed);
}
