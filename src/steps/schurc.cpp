/*
 * schurc.cpp -- mode 0: the set-up, the decisions and the pass of each step
 * (schurcsteps.h), and the reference, which runs every pass whole on the
 * calling thread with the scalar routines.  Every other path must give
 * its bits.
 */
#include "steps/schurcsteps.h"

#include "steps/decisions.h"
#include "steps/passloop.h"
#include "steps/updates.h"

#include <algorithm>

namespace {

/* ------------------------------------------------------------------ */
/* Which rows and columns a step touches                              */

bool hasright(const schurcstate &s) { return s.n1 > 0; }

/* The right column whose entry outtrack[k] carries. */
int32_t rightcol(const schurcstate &s, int32_t k) { return s.n1 + s.n2 + s.outcol[k]; }

bool leading(const schurcstate &s, int32_t pos) { return pos < s.n1; }

/* The bottom row that joins at trailing step pos. */
int32_t joining(const schurcstate &s, int32_t pos) { return s.n2 + pos; }

/* Whether step pos searches for its pivot: every leading step, and a trailing step with a middle row below pos. */
bool searches(const schurcstate &s, int32_t pos) { return leading(s, pos) || pos + 1 < s.n1 + s.n2; }

/* The first pivot candidate of step pos below position pos; candidates run up to the last middle row. */
int32_t firstcandidate(const schurcstate &s, int32_t pos) { return leading(s, pos) ? s.n1 : pos + 1; }

/* The entry of the pivot column at position pos before any interchange: top row pos's unit, or the carried diagonal. */
cval pivotentry(const schurcstate &s, int32_t pos)
{
    return leading(s, pos) ? cval{1.0, 0.0} : at(s.diagtrack, pos - s.n1);
}

/* Whether column j of the unit pivot row of a top row is zero: every column but the centre ones. */
bool unitzero(const schurcstate &s, int32_t j) { return j < s.n1 || j >= s.n1 + s.n2; }

/*
 * The small-pivot test of a trailing step: true when the magnitude of p is
 * below eps times the largest pivot magnitude of the phase, p included.
 * A NaN magnitude never stops and leaves maxpiv as it is.
 */
bool smallpivot(cval p, double eps, double &maxpiv)
{
    const double a = cabs1(p);
    if (a > maxpiv) maxpiv = a;
    return maxpiv * eps > a;
}

/* ------------------------------------------------------------------ */
/* Carried entries                                                    */

/* The multipliers and right-column entries of step pos, and those of the step before it. */
carray lcur(const schurcbuffers &b, int32_t pos) { return b.multipliers[pos & 1]; }
carray lprev(const schurcbuffers &b, int32_t pos) { return b.multipliers[(pos + 1) & 1]; }
carray rightcur(const schurcbuffers &b, int32_t pos) { return b.right[pos & 1]; }
carray rightprev(const schurcbuffers &b, int32_t pos) { return b.right[(pos + 1) & 1]; }

/*
 * Whether the row at middle position i still owes, in step pos (its
 * decisions or its pass), the outtrack update of step pos-1: with right
 * columns, every row that step pos-1's pass went through, but the one that
 * arrived at fresh + n1 by step pos's interchange (fresh: -1 for none),
 * whose entry came settled.  The pass pays it (rangework.h: rowpass), or
 * the decisions where they read the entry first (settledout).
 */
bool owes(const schurcstate &s, int32_t pos, int32_t i, int32_t fresh)
{
    return pos > 0 && hasright(s) && i >= std::max(pos, s.n1) && i - s.n1 != fresh;
}

/* outtrack[k] with the update it owes applied, as step pos's decisions see it (before any interchange). */
cval settledout(const schurcstate &s, const schurcbuffers &b, int32_t pos, int32_t k)
{
    const cval out = at(s.outtrack, k);
    return owes(s, pos, s.n1 + k, -1) ? carriedupdate(out, at(lprev(b, pos), k), at(rightprev(b, pos), s.outcol[k]))
                                      : out;
}

/*
 * What the row at middle position i carries into a pivot row: its
 * diagonal if it never moved, else its right-column entry (with any owed
 * update applied); none without right columns.
 */
carriedentry carried(const schurcstate &s, const schurcbuffers &b, int32_t pos, int32_t i)
{
    const int32_t k = i - s.n1;
    if (s.perm[i] == i) return {i, at(s.diagtrack, k)};
    if (hasright(s)) return {rightcol(s, k), settledout(s, b, pos, k)};
    return {s.ncols, {0.0, 0.0}};
}

/*
 * The carried entries that the row at pos takes along to middle position f:
 * a top row its zero in right column n1+n2+pos, a middle row whatever it
 * carried.  Its diagonal at f is evaluated by the caller.
 */
void movecarried(schurcstate &s, const schurcbuffers &b, int32_t pos, int32_t f)
{
    const int32_t k = f - s.n1;
    if (leading(s, pos)) {
        put(s.outtrack, k, {0.0, 0.0});
        s.outcol[k] = pos;
    } else {
        put(s.outtrack, k, settledout(s, b, pos, pos - s.n1));
        s.outcol[k] = s.outcol[pos - s.n1];
    }
}

/* Positions a and b exchange their rows: node, generators, pivot entry and number. */
void exchange(schurcstate &s, int32_t a, int32_t b)
{
    exchangerows(s.c, s.pcol, a, b);
    std::swap(s.perm[a], s.perm[b]);
}

/* ------------------------------------------------------------------ */
/* The pivot row's columns                                            */

/* The column pass of step st from column j on: the right columns write into this step's own buffer. */
columnpass columnpassof(const schurcstate &s, const schurcstep &st, const schurcbuffers &b, int32_t j)
{
    const int32_t right = s.n1 + s.n2;
    return j >= right ? columnpass{&s.c, st.pos, b.gpiv, b.bpiv, st.p, st.w, rightcur(b, st.pos), right}
                      : columnpass{&s.c, st.pos, b.gpiv, b.bpiv, st.p, st.w, s.prow, 0};
}

/*
 * Columns lo..hi-1 of step st's pivot row and B, all of one group (left,
 * centre or right), but column pos+1 where a step pos+1 follows (the decisions
 * did it): evaluated, or the carried entry, or the unit pivot row's zeros.
 */
bool groupcolumns(const schurcstate &s, const schurcstep &st, const schurcbuffers &b, const kernelset &k, int32_t lo,
                  int32_t hi)
{
    if (hi <= lo) return false;
    const int32_t next = st.pos + 1;
    if (next < s.n1 + s.n2 && lo <= next && next < hi) {
        const bool zero = groupcolumns(s, st, b, k, lo, next);
        return groupcolumns(s, st, b, k, next + 1, hi) || zero;
    }
    const columnpass a = columnpassof(s, st, b, lo);
    const cval none = {0.0, 0.0};
    if (st.unit) return k.columns(a, lo, hi, unitzero(s, lo) ? &none : nullptr);
    const int32_t q = st.carry.q;
    if (q < lo || q >= hi) return k.columns(a, lo, hi, nullptr);
    bool zero = k.columns(a, lo, q, nullptr);
    zero = k.columns(a, q, q + 1, &st.carry.v) || zero;
    return k.columns(a, q + 1, hi, nullptr) || zero;
}

/* ------------------------------------------------------------------ */
/* The rows                                                           */

/*
 * Rows of one group, all of one kind, in runs around two rows of their
 * own: the row at pos+1 takes no entry in column pos+1 (its pivot column
 * entry there is carried), and the row that arrived at f in this step owes
 * no update of the last (owes); every row of a run owes alike.
 */
bool grouprows(const schurcstate &s, const schurcstep &st, const kernelset &k, const rowpass &a, range rows,
               rowkind kind, candidate &best)
{
    const int32_t pos = st.pos;
    const bool next = pos + 1 < s.n1 + s.n2, carries = kind == rowkind::carried;
    const int32_t fresh = st.fresh < 0 ? pos + 1 : st.fresh + s.n1;
    const int32_t specials[2] = {std::min(pos + 1, fresh), std::max(pos + 1, fresh)};
    const auto owed = [&](int32_t i, int32_t arrived) { return carries && owes(s, pos, i, arrived); };
    bool zero = false;
    int32_t lo = rows.lo;
    for (int u = 0; u < 2; ++u) {
        const int32_t i = specials[u];
        if (i < lo || i >= rows.hi || (u == 1 && i == specials[0])) continue;
        zero |= k.rows(a, lo, i, kind, owed(lo, -1), next, best);
        zero |= k.rows(a, i, i + 1, kind, owed(i, st.fresh), next && i != pos + 1, best);
        lo = i + 1;
    }
    return zero | k.rows(a, lo, rows.hi, kind, owed(lo, -1), next, best);
}

}  // namespace

/* ------------------------------------------------------------------ */
/* The set-up, the decisions, the pass                                */

passgroups schurcgroups(int32_t n1, int32_t n2, int32_t pos)
{
    return {{std::max(pos + 1, n1), n1 + n2},
            {std::min(pos + 1, n1), 2 * n1},
            {n1 + n2, pos < n1 ? n1 + n2 : n2 + pos + 1}};
}

schurcstep startsteps(schurcstate &s)
{
    for (int32_t i = 0; i < s.n1; ++i) s.perm[i] = i;
    schurcstep st{};
    st.pos = -1;
    st.f = -1;
    st.fresh = -1;
    st.carry = {0, {0.0, 0.0}};
    st.maxpiv = 0.0;
    st.end = schurcend::normal;
    return st;
}

passgroups schurcsteps::setupgroups(const schurcstate &s) { return {{s.n1, s.n1 + s.n2}, {0, 0}, {0, 0}}; }

bool schurcsteps::setuppart(schurcstate &s, range mid, candidate &best)
{
    bool zero = false;
    for (int32_t i = mid.lo; i < mid.hi; ++i) {
        s.perm[i] = i;
        put(s.outtrack, i - s.n1, hasright(s) ? cauchyentry(s.c, i, s.n1 + s.n2, zero) : cval{0.0, 0.0});
    }
    const int32_t first = firstcandidate(s, 0);
    return firstpivotcolumn(s.c, s.pcol, {std::max(mid.lo, first), mid.hi}, first, best) || zero;
}

bool schurcsteps::decide(schurcstate &s, schurcstep &st, const schurcbuffers &b, const candidate *cands, int32_t ncands,
                         passgroups &pass)
{
    const int32_t pos = ++st.pos;
    if (pos >= s.n1 + s.n2) return false;
    put(s.pcol, pos, pivotentry(s, pos));
    if (!leading(s, pos)) joinrow(s.pcol, joining(s, pos), {1.0, 0.0});
    st.f = s.pivot != 0 && searches(s, pos) ? choosepivot(pos, at(s.pcol, pos), cands, ncands) : pos;
    st.unit = false;
    st.fresh = -1;
    bool zero = false;
    if (st.f > pos) {
        // The row at pos moves to f; its diagonal there is its entry in column f, from B row f before this step.
        st.carry = carried(s, b, pos, st.f);
        const cval diagonal = cauchyentry(s.c, pos, st.f, zero);
        movecarried(s, b, pos, st.f);
        exchange(s, pos, st.f);
        put(s.diagtrack, st.f - s.n1, diagonal);
        st.fresh = st.f - s.n1;
    } else if (leading(s, pos)) {
        st.unit = true;
        st.carry = {s.ncols, {0.0, 0.0}};
        put(s.prow, pos, {1.0, 0.0});
    } else {
        st.carry = carried(s, b, pos, pos);
    }
    st.p = at(s.pcol, pos);
    // The pivot row's entry in column pos, evaluated for its nodes alone.
    if (!st.unit && st.carry.q != pos) put(s.prow, pos, cauchyentry(s.c, pos, pos, zero));
    if (!leading(s, pos) && smallpivot(st.p, s.eps, st.maxpiv)) {
        // The stop needs a pivot row that meets no equal nodes; the rest of the step is not done.
        for (int32_t j = pos + 1; j < s.ncols; ++j)
            if (j != st.carry.q) cauchyentry(s.c, pos, j, zero);
        st.end = zero ? schurcend::nulldenominator : schurcend::stopped;
        return false;
    }
    st.w = pivrecip(st.p);
    copypivotrow(s.c, pos, b.gpiv, b.bpiv);
    if (pos + 1 < s.n1 + s.n2) {
        // Column pos+1 now, for the pivot column of step pos+1 that the rows of this pass evaluate.
        const int32_t j = pos + 1;
        const cval none = {0.0, 0.0};
        const cval *given = j == st.carry.q ? &st.carry.v : st.unit && unitzero(s, j) ? &none : nullptr;
        zero |= nextcolumn(columnpassof(s, st, b, j), j, given, b.bnext);
    }
    if (zero) {
        st.end = schurcend::nulldenominator;
        return false;
    }
    pass = schurcgroups(s.n1, s.n2, pos);
    return true;
}

bool schurcsteps::steppart(schurcstate &s, const schurcstep &st, const schurcbuffers &b, const kernelset &k,
                           passgroups part, candidate &best)
{
    const int32_t pos = st.pos;
    bool zero = groupcolumns(s, st, b, k, part.mid.lo, part.mid.hi);
    zero |= groupcolumns(s, st, b, k, part.sides.lo, std::min(part.sides.hi, s.n1));
    zero |= groupcolumns(s, st, b, k, std::max(part.sides.lo, s.n1) + s.n2, part.sides.hi + s.n2);
    rowpass a = steprows(s.c, pos, b.gpiv, st.p, st.w, s.pcol, b.bnext,
                         s.pivot != 0 && pos + 1 < s.n1 + s.n2 && searches(s, pos + 1));
    a.n1 = s.n1;
    a.prow = s.prow;
    a.diagtrack = s.diagtrack;
    a.outtrack = s.outtrack;
    a.outcol = s.outcol;
    a.lprev = lprev(b, pos);
    a.lcur = lcur(b, pos);
    a.rightprev = rightprev(b, pos);
    zero |= grouprows(s, st, k, a, part.mid, rowkind::carried, best);
    zero |= grouprows(s, st, k, a, part.bottom, rowkind::plain, best);
    return zero;
}

schurcend schurcref(schurcstate &s, const schurcbuffers &b)
{
    schurcstep st = startsteps(s);
    return passloop<schurcsteps>(s, st, b) ? schurcend::nulldenominator : st.end;
}
