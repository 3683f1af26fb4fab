/*
 * schurcfast.cpp -- mode 0 on the range kernels and a team: how the steps
 * of schurcsteps.h are shared out.
 *
 * Each step z is one pass of the schedule (schedule.h), with the step's
 * decisions taken in the serial part before it:
 *
 *   decide  the pivot from the candidates that the last pass found, the
 *           interchange (made at once: no member is working), the carried
 *           entry of the pivot row, the small-pivot test, and B row z+1 as
 *           this step will leave it (bnext), for the pivot column of z+1;
 *   pass    in chunk c, the c-th run of the pass's items: the middle
 *           positions still in play (as centre columns and then as rows),
 *           the left and right columns and the bottom rows in play, in that
 *           order, so that a member's chunks cover one or two runs of
 *           positions (see partsof), each run as long as its member's pace
 *           asks (see recut):
 *             columns  the pivot row's entries from the row now at z, each
 *                      column's B row updated as soon as its entry is known
 *                      (on an interchange, first the diagonal of the row
 *                      moved to f, from B row f before its update);
 *             rows     the multipliers, carried entries and G rows, each row
 *                      followed at once by its entry in column z+1 (from
 *                      bnext): the pivot column of step z+1, with the middle
 *                      rows' candidates for its pivot.
 *
 * A middle row's carried diagonal needs the pivot row's entry in its own
 * centre column, which the same chunk has just made.  Its carried right
 * column entry needs the pivot row's entry in a right column, which another
 * chunk makes in the same pass: so that update is owed, and made in the
 * next pass (from the multiplier and the right-column entries of this
 * step, kept by parity of the step), or by the serial part where it reads
 * the entry.  Each element still gets the reference's operations in the
 * reference's order; only the order of independent rows and columns
 * differs.
 *
 * A set-up pass before step 0 evaluates the carried right-column entries
 * and the pivot column of step 0.
 *
 * The reference ends in "Null denominator" at the first step whose entries
 * meet equal nodes; here each chunk notes a zero denominator and the serial
 * part ends the call after that pass (what the outputs hold then is never
 * handed back).  A small-pivot stop is decided before the step changes
 * anything but the interchange, as in the reference, once the step's pivot
 * row is known to meet no equal nodes.
 */
#include "sharing/fastpaths.h"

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
 * lines back and forth (bench/neighbour_bench).
 */
const int32_t chunksamember = 2;
const int32_t passchunks = chunksamember * maxshares;
const int32_t chunkitems = 256;

/* The items of a middle position: its centre column, and its row at about twice a column's cost (its carried entries). */
const int32_t middleitems = 3;

/* The time a chunk has taken over some passes and the items it did, on a cache line of its own. */
struct alignas(64) chunkpace {
    double seconds;
    int64_t items;
};

struct schurcwork {
    schurcstate *s;
    const schurcbuffers *b;
    const kernelset *k;
    int threads;

    // The pass under way: step z (-1: the set-up), its positions and chunks.
    int32_t z;
    range middle;  // the middle positions in play, as rows and as centre columns
    range sides;   // the left and right columns in play, counted as left columns 0..n1-1, then right ones
    range bottom;  // the bottom rows in play
    int32_t nchunks;

    // The decisions of step z.
    cval p;
    double w;
    bool unit;            // the unit pivot row of top row z
    int32_t f;            // the position the pivot row came from; f > z: an interchange
    int32_t fresh;        // the middle position whose row arrived in this step (-1: none): it owes nothing
    carriedentry carry;   // the carried entry of the pivot row
    bool evaluatez;       // the pivot row's entry in column z is evaluated (for its nodes alone)
    double maxpiv;

    candidate cands[passchunks];  // per chunk of the last pass: its best candidate for the next pivot
    int32_t ncands;

    // The shares of a pass of fullchunks chunks: chunk c has the items from cut[c] to cut[c+1] of them.
    int32_t fullchunks;
    double cut[passchunks + 1];
    chunkpace paces[passchunks];  // since the last cut
    int32_t sincecut;             // passes since then
    std::atomic<bool> zero;       // a chunk of this pass met equal nodes
    schurcend end;
};

/* The multipliers and right-column entries of step z, and those of the step before it. */
carray lcur(const schurcwork &w) { return w.b->lm[w.z & 1]; }
carray lprev(const schurcwork &w) { return w.b->lm[(w.z + 1) & 1]; }
carray rightcur(const schurcwork &w) { return w.b->right[w.z & 1]; }
carray rightprev(const schurcwork &w) { return w.b->right[(w.z + 1) & 1]; }

/* Whether middle position k still owes the outtrack update of step z-1 (the serial part's view). */
bool owes(const schurcwork &w, int32_t k)
{
    const schurcstate &s = *w.s;
    return w.z > 0 && hasright(s) && k >= std::max(w.z, s.n1) - s.n1;
}

/* outtrack[k] with the update it owes applied. */
cval settledout(const schurcwork &w, int32_t k)
{
    const schurcstate &s = *w.s;
    const cval out = at(s.outtrack, k);
    return owes(w, k) ? minus(out, cmul(at(lprev(w), k), at(rightprev(w), s.outcol[k]))) : out;
}

/* What the row at middle position pos carries, as carried() says, with any owed update applied. */
carriedentry settledcarried(const schurcwork &w, int32_t pos)
{
    carriedentry e = carried(*w.s, pos);
    if (e.q > pos && e.q < w.s->ncols) e.v = settledout(w, pos - w.s->n1);
    return e;
}

/* ------------------------------------------------------------------ */
/* Chunks                                                             */

void setupchunk(schurcwork &w, int32_t c)
{
    schurcstate &s = *w.s;
    const range mid = chunkof(w.middle.lo, w.middle.hi, c, w.nchunks, 4);
    bool zero = false;
    candidate best = nocandidate();
    for (int32_t i = mid.lo; i < mid.hi; ++i) {
        s.perm[i] = i;
        put(s.outtrack, i - s.n1, hasright(s) ? cauchyentry(s.c, i, s.n1 + s.n2, zero) : cval{0.0, 0.0});
    }
    for (int32_t i = std::max(mid.lo, firstcandidate(s, 0)); i < mid.hi; ++i) {
        put(s.pcol, i, cauchyentry(s.c, i, 0, zero));
        consider(best, cabs1(at(s.pcol, i)), i);
    }
    w.cands[c] = best;
    if (zero) w.zero.store(true, std::memory_order_relaxed);
}

/* Where the pivot row's entry in column j goes: the right columns into this step's own buffer. */
columnpass columnsinto(const schurcwork &w, int32_t j)
{
    const schurcstate &s = *w.s;
    const int32_t right = s.n1 + s.n2;
    const carray gz = w.b->gz, bz = w.b->bz;
    return j >= right ? columnpass{&s.c, w.z, gz, bz, w.p, w.w, rightcur(w), right}
                      : columnpass{&s.c, w.z, gz, bz, w.p, w.w, s.prow, 0};
}

/* Columns lo..hi-1 of step z's pivot row and B, all of one group (left, centre or right). */
bool columnsof(schurcwork &w, int32_t lo, int32_t hi)
{
    const schurcstate &s = *w.s;
    if (hi <= lo) return false;
    const columnpass a = columnsinto(w, lo);
    if (w.unit) return w.k->columns(a, lo, hi, unitzero(s, lo));
    const int32_t q = w.carry.q;
    if (q < lo || q >= hi) return w.k->columns(a, lo, hi, false);
    put(a.prow, q - a.prowfrom, w.carry.v);
    updatecolumn(s, w.z, q, w.carry.v, w.p, w.w);
    return w.k->columns(a, lo, q, false) | w.k->columns(a, q + 1, hi, false);
}

/* Rows lo..hi-1, all middle or all bottom; the next pivot position z+1 takes no entry in column z+1. */
bool rowsof(const schurcwork &w, const rowpass &a, range rows, bool middle, candidate &best)
{
    const int32_t z = w.z;
    const bool next = z + 1 < w.s->n1 + w.s->n2;
    bool zero = false;
    int32_t lo = rows.lo;
    const int32_t specials[2] = {std::min(z + 1, w.fresh < 0 ? z + 1 : w.fresh + w.s->n1),
                                 std::max(z + 1, w.fresh < 0 ? z + 1 : w.fresh + w.s->n1)};
    for (int u = 0; u < 2; ++u) {
        const int32_t i = specials[u];
        if (i < lo || i >= rows.hi || (u == 1 && i == specials[0])) continue;
        zero |= w.k->rows(a, lo, i, middle, middle, next, best);
        const bool owed = middle && i - w.s->n1 != w.fresh;
        zero |= w.k->rows(a, i, i + 1, middle, owed, next && i != z + 1, best);
        lo = i + 1;
    }
    return zero | w.k->rows(a, lo, rows.hi, middle, middle, next, best);
}

/* Positions in each of a pass's three groups: the middle, the side columns, the bottom rows. */
struct cutpoint {
    int32_t mid, sides, bottom;
};

cutpoint groupsizes(const schurcwork &w)
{
    return {std::max(0, w.middle.hi - w.middle.lo), std::max(0, w.sides.hi - w.sides.lo),
            std::max(0, w.bottom.hi - w.bottom.lo)};
}

/* The positions of each group up to item t of the pass (of groups of sizes n), cut at a whole vector from its start. */
cutpoint cutat(cutpoint n, int64_t t)
{
    auto upto = [](int64_t k, int32_t len) { return k >= len ? len : int32_t(std::max<int64_t>(k, 0) / 4 * 4); };
    const int64_t mid = int64_t(middleitems) * n.mid;
    return {upto(t / middleitems, n.mid), upto(t - mid, n.sides), upto(t - mid - n.sides, n.bottom)};
}

int64_t itemsof(cutpoint n) { return int64_t(middleitems) * n.mid + n.sides + n.bottom; }

/* Where chunk c's items start, as a fraction of the pass's. */
double sharefrom(const schurcwork &w, int32_t c) { return w.nchunks == w.fullchunks ? w.cut[c] : double(c) / w.nchunks; }

/*
 * The items of a pass in order: the middle positions (middleitems each: a
 * centre column and a row), then the side columns, then the bottom rows.
 * Chunk c is the c-th of nchunks runs of them, so a member's chunks, which
 * follow one another, cover one run of positions in one or two groups: the
 * fewer edges a member shares with others, the fewer cache lines go back
 * and forth between their CPUs.
 */
void partsof(const schurcwork &w, int32_t c, range &mid, range &sides, range &bottom)
{
    const cutpoint n = groupsizes(w);
    const int64_t total = itemsof(n);
    auto item = [&](int32_t u) { return u >= w.nchunks ? total : int64_t(double(total) * sharefrom(w, u)); };
    const cutpoint a = cutat(n, item(c)), b = cutat(n, item(c + 1));
    mid = {w.middle.lo + a.mid, w.middle.lo + b.mid};
    sides = {w.sides.lo + a.sides, w.sides.lo + b.sides};
    bottom = {w.bottom.lo + a.bottom, w.bottom.lo + b.bottom};
}

void stepchunk(schurcwork &w, int32_t c)
{
    schurcstate &s = *w.s;
    const int32_t z = w.z;
    const double start = w.threads > 1 ? seconds() : 0.0;
    range mid, sides, bottom;
    partsof(w, c, mid, sides, bottom);
    bool zero = false;

    // Columns: column z for its nodes, the diagonal of the row moved to f, then this chunk's columns.
    if (c == 0 && w.evaluatez) put(s.prow, z, cauchyentry(s.c, z, z, zero));
    if (w.f > z && mid.lo <= w.f && w.f < mid.hi) put(s.diagtrack, w.f - s.n1, cauchyentry(s.c, w.f, w.f, zero));
    zero |= columnsof(w, mid.lo, mid.hi);
    zero |= columnsof(w, sides.lo, std::min(sides.hi, s.n1));
    zero |= columnsof(w, std::max(sides.lo, s.n1) + s.n2, sides.hi + s.n2);

    // Rows: the same middle positions as rows, then the bottom rows.
    const rowpass a = {&s.c, s.n1, z, w.b->gz, w.p, w.w, s.pcol, s.prow, s.diagtrack, s.outtrack, s.outcol,
                       lprev(w), lcur(w), rightprev(w), w.b->bnext, hasright(s) && z > 0,
                       s.pivot != 0 && z + 1 < s.n1 + s.n2 && searches(s, z + 1)};
    candidate best = nocandidate();
    zero |= rowsof(w, a, mid, true, best);
    zero |= rowsof(w, a, bottom, false, best);
    w.cands[c] = best;
    if (zero) w.zero.store(true, std::memory_order_relaxed);
    if (w.threads > 1) {
        w.paces[c].seconds += seconds() - start;
        w.paces[c].items += itemsof({mid.hi - mid.lo, sides.hi - sides.lo, bottom.hi - bottom.lo});
    }
}

void chunk(void *ctx, int32_t c)
{
    schurcwork &w = *static_cast<schurcwork *>(ctx);
    if (w.z < 0) setupchunk(w, c);
    else stepchunk(w, c);
}

/* ------------------------------------------------------------------ */
/* The serial parts                                                   */

/* A pass over the given positions: its number of chunks, 0 if it has none. */
int32_t pass(schurcwork &w, range middle, range sides, range bottom)
{
    w.middle = middle;
    w.sides = sides;
    w.bottom = bottom;
    const cutpoint n = groupsizes(w);
    const int32_t items = n.mid + n.sides + n.bottom + (w.evaluatez ? 1 : 0);
    const int32_t most = w.fullchunks;
    const int32_t wanted = std::max(w.threads, items / chunkitems);  // a chunk for every member at least
    w.nchunks = items <= 0 ? 0 : w.threads <= 1 ? 1 : std::max(1, std::min({most, wanted, items / 4}));
    return w.nchunks;
}

/* Whether the pivot row of step z, as the pass would build it, meets equal nodes. */
bool pivotrowmeetsnull(const schurcwork &w)
{
    const schurcstate &s = *w.s;
    bool zero = false;
    if (w.f > w.z) cauchyentry(s.c, w.f, w.f, zero);
    for (int32_t j = w.z; j < s.ncols; ++j)
        if (j != w.carry.q) cauchyentry(s.c, w.z, j, zero);
    return zero;
}

/* B row z+1 as step z will leave it, over the first r columns, into bnext. */
void nextbrow(schurcwork &w)
{
    schurcstate &s = *w.s;
    const int32_t z = w.z, j = z + 1;
    bool zero = false;  // the pass evaluates this entry too, and notes its nodes
    const cval e = j == w.carry.q ? w.carry.v : w.unit && unitzero(s, j) ? cval{0.0, 0.0} : cauchyentry(s.c, z, j, zero);
    const cval v = cquot(e, w.p, w.w);
    for (int32_t t = 0; t < s.c.r; ++t)
        put(w.b->bnext, t, minus(at(s.c.B, j + t * s.c.ldB), cmulconj(v, at(s.c.B, z + t * s.c.ldB))));
}

/*
 * The decisions of step z, in the reference's order: the pivot column's
 * fixed entries, the pivot, the interchange with its carried entries, the
 * small-pivot test.  Then its pass: 0 when the call ends here.
 */
int32_t decide(schurcwork &w)
{
    schurcstate &s = *w.s;
    const int32_t z = w.z;
    put(s.pcol, z, pivotentry(s, z));
    if (!leading(s, z)) put(s.pcol, lastrow(s, z), {1.0, 0.0});  // the bottom row that joins now
    w.f = choosepivot(s, z, w.cands, w.ncands);
    w.unit = false;
    w.fresh = -1;
    if (w.f > z) {
        w.carry = settledcarried(w, w.f);
        if (!leading(s, z)) put(s.outtrack, z - s.n1, settledout(w, z - s.n1));  // what movecarried takes along
        movecarried(s, z, w.f);
        exchange(s, z, w.f);
        w.fresh = w.f - s.n1;
    } else if (leading(s, z)) {
        w.unit = true;
        w.carry = {s.ncols, {0.0, 0.0}};
        put(s.prow, z, {1.0, 0.0});
    } else {
        w.carry = settledcarried(w, z);
    }
    w.p = at(s.pcol, z);
    w.evaluatez = !w.unit && w.carry.q != z;
    if (!leading(s, z) && smallpivot(w.p, s.eps, w.maxpiv)) {
        w.end = pivotrowmeetsnull(w) ? schurcend::nulldenominator : schurcend::stopped;
        return 0;
    }
    w.w = pivrecip(w.p);
    for (int32_t t = 0; t < s.c.r; ++t) put(w.b->gz, t, at(s.c.G, z + t * s.c.ldG));
    for (int32_t t = 0; t < s.c.rB; ++t) put(w.b->bz, t, at(s.c.B, z + t * s.c.ldB));
    if (z + 1 < s.n1 + s.n2) nextbrow(w);
    // The middle positions below z; the left columns after z and every right column; the bottom rows in play.
    const range middle = {std::max(z + 1, s.n1), s.n1 + s.n2};
    const range sides = {std::min(z + 1, s.n1), 2 * s.n1};
    const range bottom = {s.n1 + s.n2, leading(s, z) ? s.n1 + s.n2 : lastrow(s, z) + 1};
    return pass(w, middle, sides, bottom);
}

/*
 * The members' CPUs do not all run at one speed, and other programs take
 * some of them for a while: so every cutevery passes the shares are cut
 * again, each member's in proportion to the pace (items a second) it kept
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

void recut(schurcwork &w)
{
    const int32_t n = w.fullchunks, shares = teamshares(w.threads);
    double rate[maxshares], mean = 0.0;
    for (int m = 0; m < shares; ++m) {
        chunkpace p = {0.0, 0};
        for (int32_t c = sharestart(n, m, shares); c < sharestart(n, m + 1, shares); ++c) {
            p.seconds += w.paces[c].seconds;
            p.items += w.paces[c].items;
            w.paces[c] = {0.0, 0};
        }
        rate[m] = p.seconds > 0.0 ? double(p.items) / p.seconds : 0.0;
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
        for (int32_t c = first; c < last; ++c) w.cut[c + 1] = w.cut[first] + share[m] * (c + 1 - first) / (last - first);
    }
    w.cut[n] = 1.0;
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
        int32_t n;
        if (w.z < 0 && w.nchunks < 0) {  // the set-up
            for (int32_t i = 0; i < s.n1; ++i) s.perm[i] = i;
            w.evaluatez = false;
            n = pass(w, {s.n1, s.n1 + s.n2}, {0, 0}, {0, 0});
        } else {
            w.ncands = w.nchunks;
            if (w.nchunks == w.fullchunks && ++w.sincecut >= cutevery) recut(w);
            if (++w.z == s.n1 + s.n2) return 0;
            n = decide(w);
            if (n == 0 && w.end != schurcend::normal) return 0;
        }
        if (n > 0) return n;
    }
}

/* The work of the pass just planned: its rows and columns, each an update and an entry over r generator columns. */
double passwork(void *ctx)
{
    const schurcwork &w = *static_cast<schurcwork *>(ctx);
    const cutpoint n = groupsizes(w);
    const int32_t items = n.mid * 2 + n.sides + n.bottom;
    return double(items) * (double(w.s->c.r) + 1.0);
}

}  // namespace

schurcend schurcfast(schurcstate &s, const schurcbuffers &b, corepath path)
{
    if (s.n1 + s.n2 <= 0) return schurcend::normal;
    schurcwork w;
    w.s = &s;
    w.b = &b;
    w.k = path.k == kernel::avx2 ? &avx2kernels : &sse2kernels;
    w.threads = path.threads;
    w.z = -1;
    w.nchunks = -1;
    w.ncands = 0;
    w.fullchunks = chunksamember * teamshares(path.threads);
    for (int32_t c = 0; c <= w.fullchunks; ++c) w.cut[c] = double(c) / w.fullchunks;
    for (chunkpace &p : w.paces) p = {0.0, 0};
    w.sincecut = 0;
    w.f = -1;
    w.fresh = -1;
    w.unit = false;
    w.evaluatez = false;
    w.maxpiv = 0.0;
    w.zero.store(false, std::memory_order_relaxed);
    w.end = schurcend::normal;
    runschedule(schedule{&w, chunk, plan, path.watched ? passwork : nullptr}, path.threads);
    return w.end;
}
