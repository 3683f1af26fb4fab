/*
 * schurcfast.cpp -- mode 0 on the range kernels and a team: how the steps
 * of schurcsteps.h are shared out.
 *
 * Each step z is two passes of the schedule (schedule.h), with the step's
 * decisions taken in the serial parts between them:
 *
 *   decide   the pivot from the candidates that the last pass found, the
 *            interchange (made at once: no member is working), the carried
 *            entry of the pivot row and the small-pivot test;
 *   columns  the pivot row, entry by entry from the row now at z, each
 *            column's B row updated as soon as its entry is known; on an
 *            interchange also the diagonal of the row moved to f, from B
 *            row f before its update;
 *   rows     the multipliers, carried entries and G rows below z, each row
 *            followed at once by its entry in column z+1, whose B row the
 *            column pass has finished: the pivot column of step z+1, with
 *            the middle rows' candidates for its pivot, chunk by chunk.
 *
 * A set-up pass before step 0 evaluates the carried right-column entries
 * and the pivot column of step 0.
 *
 * Chunk c of either pass of a step holds slice c of the middle positions
 * still in play, as rows (row pass) and as centre columns (column pass),
 * with slice c of the rest: the left and right columns, or the bottom rows
 * in play.  So the member that evaluates the pivot row's entry in centre
 * column n1+k is, as a rule, the one that updates middle row n1+k with it,
 * and a member keeps its rows and columns from step to step as the slices
 * move by one.
 *
 * Every element gets the reference's operations in the reference's order;
 * only the order of independent rows and columns differs.  The reference
 * ends in "Null denominator" at the first step whose entries meet equal
 * nodes; here each chunk notes a zero denominator and the serial part ends
 * the call after that pass, in the same step (what the outputs hold then is
 * never handed back).  A small-pivot stop is decided before the step
 * changes anything but the interchange, as in the reference, once the
 * step's pivot row is known to meet no equal nodes.
 */
#include "fastpaths.h"

#include "schedule.h"

#include <algorithm>
#include <atomic>

namespace {

/*
 * Chunks of a pass: a few per member, so that the members that are ahead
 * take over the chunks of one that falls behind, and no fewer rows or
 * columns to a chunk than pay for claiming it.
 */
const int32_t passchunks = 256;
const int32_t chunksamember = 4;
const int32_t chunkitems = 16;

enum class passkind { none, setup, columns, rows };

struct schurcwork {
    schurcstate *s;
    const kernelset *k;
    int threads;

    // The pass under way: its kind, step, positions and chunks.
    passkind kind;
    int32_t z;
    range middle;  // the middle positions in play, as rows or centre columns
    range rest;    // the other rows or columns: bottom rows, or left and right columns (see restcolumn)
    int32_t nchunks;

    // The decisions of step z.
    cval p;
    double w;
    bool unit;            // the unit pivot row of top row z
    int32_t f;            // the position the pivot row came from; f > z: an interchange
    carriedentry carry;   // the carried entry of the pivot row
    double maxpiv;

    candidate cands[passchunks];  // per chunk of the last pass: its best candidate for the next pivot
    int32_t ncands;
    std::atomic<bool> zero;       // a chunk of this pass met equal nodes
    schurcend end;
};

/* ------------------------------------------------------------------ */
/* Chunks                                                             */

void setupchunk(schurcwork &w, int32_t c)
{
    schurcstate &s = *w.s;
    const range mid = chunkof(w.middle.lo, w.middle.hi, c, w.nchunks, 4);
    bool zero = false;
    candidate best = nocandidate();
    for (int32_t i = mid.lo; i < mid.hi; ++i) {
        const int32_t k = i - s.n1;
        s.perm[i] = i;
        put(s.outtrack, k, hasright(s) ? cauchyentry(s.c, i, s.n1 + s.n2, zero) : cval{0.0, 0.0});
    }
    for (int32_t i = std::max(mid.lo, firstcandidate(s, 0)); i < mid.hi; ++i) {
        put(s.pcol, i, cauchyentry(s.c, i, 0, zero));
        consider(best, cabs1(at(s.pcol, i)), i);
    }
    w.cands[c] = best;
    if (zero) w.zero.store(true, std::memory_order_relaxed);
}

/* Columns lo..hi-1 of the pivot row, with the unit pivot row's zero columns and the carried column apart. */
bool columnspan(const schurcwork &w, const columnpass &a, int32_t lo, int32_t hi)
{
    const schurcstate &s = *w.s;
    if (w.unit) {
        const int32_t centre = s.n1, right = s.n1 + s.n2;
        return w.k->columns(a, lo, std::min(hi, centre), true) |
               w.k->columns(a, std::max(lo, centre), std::min(hi, right), false) |
               w.k->columns(a, std::max(lo, right), hi, true);
    }
    const int32_t q = w.carry.q;
    if (q < lo || q >= hi) return w.k->columns(a, lo, hi, false);
    put(s.prow, q, w.carry.v);
    updatecolumn(s, w.z, q, w.carry.v, w.p, w.w);
    return w.k->columns(a, lo, q, false) | w.k->columns(a, q + 1, hi, false);
}

/* The rest of a column pass runs over the left columns from lo, then on into the right columns. */
int32_t restcolumn(const schurcstate &s, int32_t j) { return j < s.n1 ? j : j + s.n2; }

/* Columns lo..hi-1 of step z's pivot row and B. */
bool columnsof(schurcwork &w, int32_t lo, int32_t hi)
{
    schurcstate &s = *w.s;
    if (hi <= lo) return false;
    bool zero = false;
    if (w.f > w.z && lo <= w.f && w.f < hi)
        put(s.diagtrack, w.f - s.n1, cauchyentry(s.c, w.f, w.f, zero));  // before B row f changes
    if (lo == w.z) {
        put(s.prow, w.z, cauchyentry(s.c, w.z, w.z, zero));  // evaluated, but no column of B to update
        ++lo;
    }
    const columnpass a = {&s.c, w.z, w.p, w.w, s.prow};
    return columnspan(w, a, lo, hi) | zero;
}

void columnschunk(schurcwork &w, int32_t c)
{
    const schurcstate &s = *w.s;
    const range mid = chunkof(w.middle.lo, w.middle.hi, c, w.nchunks, 4);
    const range rest = chunkof(w.rest.lo, w.rest.hi, c, w.nchunks, 4);
    bool zero = columnsof(w, mid.lo, mid.hi);
    // The rest, as left columns up to n1 and right columns from n1+n2.
    zero |= columnsof(w, restcolumn(s, rest.lo), std::min(rest.hi, s.n1));
    zero |= columnsof(w, restcolumn(s, std::max(rest.lo, s.n1)), restcolumn(s, rest.hi));
    if (zero) w.zero.store(true, std::memory_order_relaxed);
}

void rowschunk(schurcwork &w, int32_t c)
{
    schurcstate &s = *w.s;
    const int32_t z = w.z;
    const bool next = z + 1 < s.n1 + s.n2;
    const rowpass a = {&s.c, s.n1, s.n2, z, w.p, w.w, s.pcol, s.prow, s.diagtrack, s.outtrack, s.outcol,
                       hasright(s), next && s.pivot != 0 && searches(s, z + 1)};
    candidate best = nocandidate();
    bool zero = false;
    // Middle rows, then bottom rows; the next pivot position z+1 takes no entry in column z+1.
    const range parts[2] = {chunkof(w.middle.lo, w.middle.hi, c, w.nchunks, 4),
                            chunkof(w.rest.lo, w.rest.hi, c, w.nchunks, 4)};
    for (int u = 0; u < 2; ++u) {
        const range part = parts[u];
        const bool middle = u == 0;
        if (next && part.lo <= z + 1 && z + 1 < part.hi) {
            zero |= w.k->rows(a, part.lo, z + 1, middle, true, best);
            zero |= w.k->rows(a, z + 1, z + 2, middle, false, best);
            zero |= w.k->rows(a, z + 2, part.hi, middle, true, best);
        } else {
            zero |= w.k->rows(a, part.lo, part.hi, middle, next, best);
        }
    }
    w.cands[c] = best;
    if (zero) w.zero.store(true, std::memory_order_relaxed);
}

void chunk(void *ctx, int32_t c)
{
    schurcwork &w = *static_cast<schurcwork *>(ctx);
    switch (w.kind) {
    case passkind::setup: setupchunk(w, c); break;
    case passkind::columns: columnschunk(w, c); break;
    case passkind::rows: rowschunk(w, c); break;
    case passkind::none: break;
    }
}

/* ------------------------------------------------------------------ */
/* The serial parts                                                   */

/* A pass of the given kind over the middle positions and the rest: its number of chunks, 0 if it has none. */
int32_t pass(schurcwork &w, passkind kind, range middle, range rest)
{
    w.kind = kind;
    w.middle = middle;
    w.rest = rest;
    const int32_t items = std::max(0, middle.hi - middle.lo) + std::max(0, rest.hi - rest.lo);
    const int32_t most = std::min(passchunks, chunksamember * w.threads);
    w.nchunks = items <= 0 ? 0 : w.threads <= 1 ? 1 : std::max(1, std::min(most, items / chunkitems));
    return w.nchunks;
}

/* The middle positions in play at step z, below z: all of them in a leading step. */
range middlebelow(const schurcstate &s, int32_t z) { return {std::max(z + 1, s.n1), s.n1 + s.n2}; }

/* Whether the pivot row of step z, as the column pass would build it, meets equal nodes. */
bool pivotrowmeetsnull(const schurcwork &w)
{
    const schurcstate &s = *w.s;
    bool zero = false;
    if (w.f > w.z) cauchyentry(s.c, w.f, w.f, zero);
    for (int32_t j = w.z; j < s.ncols; ++j)
        if (j != w.carry.q) cauchyentry(s.c, w.z, j, zero);
    return zero;
}

/*
 * The decisions of step z, in the reference's order: the pivot column's
 * fixed entries, the pivot, the interchange with its carried entries, the
 * small-pivot test.  Then the column pass.
 */
int32_t decide(schurcwork &w)
{
    schurcstate &s = *w.s;
    const int32_t z = w.z;
    put(s.pcol, z, pivotentry(s, z));
    if (!leading(s, z)) put(s.pcol, lastrow(s, z), {1.0, 0.0});  // the bottom row that joins now
    w.f = choosepivot(s, z, w.cands, w.ncands);
    w.unit = false;
    if (w.f > z) {
        w.carry = carried(s, w.f);
        movecarried(s, z, w.f);
        exchange(s, z, w.f);
    } else if (leading(s, z)) {
        w.unit = true;
        w.carry = {s.ncols, {0.0, 0.0}};
        put(s.prow, z, {1.0, 0.0});
    } else {
        w.carry = carried(s, z);
    }
    w.p = at(s.pcol, z);
    if (!leading(s, z) && smallpivot(w.p, s.eps, w.maxpiv)) {
        w.end = pivotrowmeetsnull(w) ? schurcend::nulldenominator : schurcend::stopped;
        return 0;
    }
    w.w = pivrecip(w.p);
    // The centre columns from z (from z+1 where column z is carried or the unit's), the left columns after z, the right ones.
    const int32_t first = w.unit || w.carry.q == z ? z + 1 : z;
    const range centre = {std::max(first, s.n1), s.n1 + s.n2};
    const range rest = {std::min(first, s.n1), 2 * s.n1};  // restcolumn maps n1.. to the right columns
    return pass(w, passkind::columns, centre, rest);
}

int32_t plan(void *ctx)
{
    schurcwork &w = *static_cast<schurcwork *>(ctx);
    schurcstate &s = *w.s;
    for (;;) {
        if (w.zero.load(std::memory_order_relaxed)) {
            w.end = schurcend::nulldenominator;
            return 0;
        }
        int32_t n = 0;
        switch (w.kind) {
        case passkind::none:
            for (int32_t i = 0; i < s.n1; ++i) s.perm[i] = i;
            n = pass(w, passkind::setup, {s.n1, s.n1 + s.n2}, {0, 0});
            break;
        case passkind::setup:
            w.ncands = w.nchunks;
            w.z = 0;
            n = decide(w);
            if (n == 0 && w.end != schurcend::normal) return 0;
            break;
        case passkind::columns:
            n = pass(w, passkind::rows, middlebelow(s, w.z), {s.n1 + s.n2, lastrow(s, w.z) + 1});
            break;
        case passkind::rows:
            w.ncands = w.nchunks;
            if (++w.z == s.n1 + s.n2) return 0;
            n = decide(w);
            if (n == 0 && w.end != schurcend::normal) return 0;
            break;
        }
        if (n > 0) return n;
    }
}

/* The work of the pass just planned: its rows or columns, each an update and an entry over r generator columns. */
double passwork(void *ctx)
{
    const schurcwork &w = *static_cast<schurcwork *>(ctx);
    const int32_t items = std::max(0, w.middle.hi - w.middle.lo) + std::max(0, w.rest.hi - w.rest.lo);
    return double(items) * (double(w.s->c.r) + 1.0);
}

}  // namespace

schurcend schurcfast(schurcstate &s, corepath path)
{
    if (s.n1 + s.n2 <= 0) return schurcend::normal;
    schurcwork w;
    w.s = &s;
    w.k = path.k == kernel::avx2 ? &avx2kernels : &sse2kernels;
    w.threads = path.threads;
    w.kind = passkind::none;
    w.z = 0;
    w.nchunks = 0;
    w.ncands = 0;
    w.maxpiv = 0.0;
    w.zero.store(false, std::memory_order_relaxed);
    w.end = schurcend::normal;
    runschedule(schedule{&w, chunk, plan, path.watched ? passwork : nullptr}, path.threads);
    return w.end;
}
