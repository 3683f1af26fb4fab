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
    int32_t lo, hi;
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
    const range mid = chunkof(s.n1, s.n1 + s.n2, c, w.nchunks, 4);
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

void columnschunk(schurcwork &w, int32_t c)
{
    schurcstate &s = *w.s;
    range cols = chunkof(w.lo, w.hi, c, w.nchunks, 4);
    bool zero = false;
    if (w.f > w.z && cols.lo <= w.f && w.f < cols.hi)
        put(s.diagtrack, w.f - s.n1, cauchyentry(s.c, w.f, w.f, zero));  // before B row f changes
    if (cols.lo == w.z && cols.lo < cols.hi) {
        put(s.prow, w.z, cauchyentry(s.c, w.z, w.z, zero));  // evaluated, but no column of B to update
        ++cols.lo;
    }
    const columnpass a = {&s.c, w.z, w.p, w.w, s.prow};
    zero |= columnspan(w, a, cols.lo, cols.hi);
    if (zero) w.zero.store(true, std::memory_order_relaxed);
}

void rowschunk(schurcwork &w, int32_t c)
{
    schurcstate &s = *w.s;
    const range rows = chunkof(w.lo, w.hi, c, w.nchunks, 4);
    const int32_t z = w.z, bottom = s.n1 + s.n2;
    const bool next = z + 1 < s.n1 + s.n2;
    const rowpass a = {&s.c, s.n1, s.n2, z, w.p, w.w, s.pcol, s.prow, s.diagtrack, s.outtrack, s.outcol,
                       hasright(s), next && s.pivot != 0 && searches(s, z + 1)};
    candidate best = nocandidate();
    bool zero = false;
    // Middle rows, then bottom rows; the next pivot position z+1 takes no entry in column z+1.
    const range parts[2] = {{rows.lo, std::min(rows.hi, bottom)}, {std::max(rows.lo, bottom), rows.hi}};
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

/* A pass of the given kind over positions lo..hi-1: its number of chunks, 0 if it has none. */
int32_t pass(schurcwork &w, passkind kind, int32_t lo, int32_t hi)
{
    w.kind = kind;
    w.lo = lo;
    w.hi = hi;
    const int32_t most = std::min(passchunks, chunksamember * w.threads);
    w.nchunks = hi <= lo ? 0 : w.threads <= 1 ? 1 : std::min(most, (hi - lo + chunkitems - 1) / chunkitems);
    return w.nchunks;
}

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
    const int32_t first = w.unit || w.carry.q == z ? z + 1 : z;
    return pass(w, passkind::columns, first, s.ncols);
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
            n = pass(w, passkind::setup, s.n1, s.n1 + s.n2);
            break;
        case passkind::setup:
            w.ncands = w.nchunks;
            w.z = 0;
            n = decide(w);
            if (n == 0 && w.end != schurcend::normal) return 0;
            break;
        case passkind::columns:
            n = pass(w, passkind::rows, firstrow(s, w.z), lastrow(s, w.z) + 1);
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
    runschedule(schedule{&w, chunk, plan}, path.threads);
    return w.end;
}
