/*
 * ranges.h -- the routines of rangework.h as templates over the lane type V
 * (lanes.h), compiled into one table per lane type by SELVANE_KERNELSET
 * below: the scalar reference on doubles (scalar.cpp) and each instruction
 * set's vector kernels on its own lane type (kernels/kernels_*.cpp), the
 * vector ones with the scalar code for the tail of each range.
 *
 * Every kernel is written with the complex operations of generators.h on
 * whole lanes, so each lane gets exactly the scalar operations.  The inner
 * products and generator updates are unrolled over the generator width R
 * when it is small (1 to 4, the common case), or run over the width known
 * only at run time (R = 0).  The blocks of vectors taken at once are the
 * lane type's (lanes<V>::columnblock, lanes<V>::mvblock).
 */
#ifndef SELVANE_RANGES_H
#define SELVANE_RANGES_H

#include "steps/lanes.h"
#include "steps/pivots.h"
#include "steps/rangework.h"
#include "steps/updates.h"

#include <algorithm>

namespace {

/* The widest generator row that the kernels unroll. */
const int widestunrolled = 4;

/* The mask of lanes of V. */
template <typename V>
using lanemask = decltype(zerolanes(cvec<V>{}));

/* The R (or, for R = 0, r) values of a generator row, each broadcast over the lanes. */
template <typename V, int R>
struct broadcastrow {
    // An array needs at least one element, so R = 0 still declares one. It is then left unset,
    // because operator[] reads the array a instead.
    cvec<V> v[R > 0 ? R : 1];
    carray a;
    int32_t i, ld;

    // For R > 0 the R values are read here, once, and later writes to the array no longer show.
    // For R = 0 nothing is read yet, so the array must keep its contents for as long as the row is
    // used.
    SELVANE_INLINE broadcastrow(carray a, int32_t i, int32_t ld) : a(a), i(i), ld(ld)
    {
        for (int t = 0; t < R; ++t) v[t] = bcastc<V>(at(a, i + t * ld));
    }
    // R is a template constant, so one of the two forms is left in each instance. With R = 0 the
    // load and broadcast are repeated at every use, and t may run as far as the array has columns.
    SELVANE_INLINE cvec<V> operator[](int32_t t) const { return R > 0 ? v[t] : bcastc<V>(at(a, i + t * ld)); }
};

/* a[idx[l]] in lane l; one load broadcast where every lane wants the same element, as most do. */
template <typename V>
SELVANE_INLINE cvec<V> gatherc(carray a, const int32_t *idx)
{
    // On one lane the loop does not run and the single load is taken. On several lanes, indices
    // 7,7,7,7 give one broadcast while 7,7,9,7 fall through to the gathers. Both ways only move
    // values, so the choice cannot change a result.
    bool same = true;
    for (int l = 1; l < lanes<V>::n; ++l) same &= idx[l] == idx[0];
    if (same) return bcastc<V>(at(a, idx[0]));
    return {gather<V>(a.re, idx), gather<V>(a.im, idx)};
}

/* The width a kernel unrolls to: r when small, else 0. */
inline int unrolled(int32_t r) { return r >= 1 && r <= widestunrolled ? r : 0; }

/* ------------------------------------------------------------------ */
/* Mode 0: the pivot row and B                                        */

/*
 * The kernels copy what they use of their arguments into locals first: the
 * vector stores may alias anything, and would otherwise make the compiler
 * load every pointer and stride again after each of them.  The pivot row's
 * generators come as copies: G row pos and B row pos share cache lines with
 * rows pos+1.., which the same pass updates, on another thread as a rule.
 */
template <typename V, int R, int NB, bool given>
SELVANE_INLINE void columnvectors(const columnpass &a, int32_t lo, int32_t hi, cval entry, lanemask<V> &zero)
{
    constexpr int W = lanes<V>::n;
    const generators &g = *a.c;
    const carray B = g.B, y = g.y, prow = a.prow;
    // The pivot row's entry of column j is kept at prow[j - prowfrom]: with prowfrom = 10, column
    // 13 goes to prow[3]. B and y are addressed by j itself.
    const int32_t prowfrom = a.prowfrom;
    const int32_t ldB = g.ldB;
    const int32_t r = R > 0 ? R : g.r;
    const int32_t rB = R > 0 ? R : g.rB;  // R > 0 only where rB = r
    // Both rows are contiguous copies, hence row 0 with stride 1. Value t of the pivot row is
    // simply element t of gpiv or bpiv.
    const broadcastrow<V, R> pg(a.gpiv, 0, 1);
    const broadcastrow<V, R> pb(a.bpiv, 0, 1);
    // The pivot row's node is read at position pos, so a row interchange that moves nodes has to
    // be finished before this pass starts.
    const cvec<V> p = bcastc<V>(a.p), x = bcastc<V>(at(g.x, a.pos));
    const V w = bcast<V>(a.w);
    // NB vectors of columns at a time, each one's entry and multiplier before any of their stores,
    // so that the vectors' chains of arithmetic overlap.
    for (int32_t j = lo; j + NB * W <= hi; j += NB * W) {
        // Entries and multipliers of the whole block are held here until the second loop, which is
        // the one that writes B. The inner products below therefore see B as it stood before this
        // step.
        cvec<V> e[NB], v[NB];
        SELVANE_UNROLL
        for (int b = 0; b < NB; ++b) {
            const int32_t jb = j + b * W;
            // A given entry serves for every column of the range. No denominator is formed for it,
            // so zero stays as it is even where a column's node equals the pivot row's.
            if (given) {
                e[b] = bcastc<V>(entry);
            } else {
                cauchysum<V> sum;
                // The row's generator goes first and B's second, because a term conjugates its
                // second operand. Exchanging them would give the conjugate of the inner product.
                SELVANE_UNROLL
                for (int32_t t = 0; t < r; ++t) sum.term(pg[t], loadc<V>(B, jb + t * ldB));
                // The pivot row's node comes first, as the denominator is row node minus column
                // node. Lanes with equal nodes are only marked in zero; the loop goes on and
                // stores their non-finite entries.
                e[b] = sum.over(x, loadc<V>(y, jb), zero);
            }
            v[b] = multiplier(e[b], p, w);
        }
        SELVANE_UNROLL
        for (int b = 0; b < NB; ++b) {
            const int32_t jb = j + b * W;
            // The entry itself is stored, not the multiplier v[b], which lives only as long as
            // this block and serves the update of B just below.
            storec(prow, jb - prowfrom, e[b]);
            // This runs over rB columns, while the inner product above ran over r. B may be wider
            // than G, and its further columns take part in the update without entering an entry.
            SELVANE_UNROLL
            for (int32_t t = 0; t < rB; ++t) {
                const int32_t ix = jb + t * ldB;
                storec(B, ix, columnupdate(loadc<V>(B, ix), v[b], pb[t]));
            }
        }
    }
}

/* Columns lo..hi-1: blocks of vectors, single vectors, then the tail one column at a time. */
template <typename V, int R, bool given>
SELVANE_INLINE bool columnrange(const columnpass &a, int32_t lo, int32_t hi, cval entry)
{
    constexpr int W = lanes<V>::n, NB = lanes<V>::columnblock;
    // Both cuts are counted from lo, not from an aligned index. With W = 4, NB = 2, lo = 3 and hi
    // = 24 there are 21 columns: b = 19 ends the blocks, v = 23 ends the single vectors, and
    // column 23 is the tail. The division needs hi >= lo, which the entry point sees to by
    // returning early on an empty range.
    const int32_t b = lo + (hi - lo) / (NB * W) * (NB * W), v = lo + (hi - lo) / W * W;
    lanemask<V> zero{};
    bool tailzero = false;
    columnvectors<V, R, NB, given>(a, lo, b, entry, zero);
    columnvectors<V, R, 1, given>(a, b, v, entry, zero);
    // With W = 1 the call before has already reached hi, since v = hi. On vectors, fewer than W
    // columns are left and go through the same template on doubles, so they get the same
    // operations as a lane.
    if (W > 1) columnvectors<double, R, 1, given>(a, v, hi, entry, tailzero);
    return anylane(zero) || tailzero;
}

/* ------------------------------------------------------------------ */
/* Mode 0: the rows of G, and the next pivot column                   */

template <typename V, int R, rowkind kind, bool next>
SELVANE_INLINE void rowvectors(const rowpass &a, int32_t lo, int32_t hi, bool owed, lanemask<V> &zero,
                               lanebest<V> &best)
{
    constexpr int W = lanes<V>::n;
    // Carried rows are candidates for the pivot too: only plain rows are left out of the search.
    // Both flags are compile-time constants, so a plain instance contains none of the tracking or
    // search code.
    constexpr bool carries = kind == rowkind::carried, candidates = kind != rowkind::plain;
    const generators &g = *a.c;
    const carray G = g.G, x = g.x, pcol = a.pcol, prow = a.prow, diagtrack = a.diagtrack, outtrack = a.outtrack;
    const carray lprev = a.lprev, lcur = a.lcur, rightprev = a.rightprev;
    const int32_t ldG = g.ldG, n1 = a.n1;
    const int32_t *outcol = a.outcol;
    // The owed update exists for carried rows alone, and the search needs both a kind that may
    // hold the pivot and the step's own flag. For other combinations owed or a.search has no
    // effect.
    const bool paying = carries && owed, search = candidates && a.search;
    const int32_t r = R > 0 ? R : g.r;
    const broadcastrow<V, R> pg(a.gpiv, 0, 1);
    // For R > 0 the constructor reads R values of bnext whether or not next is set, so for widths
    // 1 to 4 bnext must point at readable values in both cases.
    const broadcastrow<V, R> bn(a.bnext, 0, 1);
    // The node of column pos+1 is read only when next is set. At a last step, where there may be
    // no such column, a call without next does not touch y there.
    const cvec<V> p = bcastc<V>(a.p), yn = bcastc<V>(next ? at(g.y, a.pos + 1) : cval{0.0, 0.0});
    const V w = bcast<V>(a.w);
    // Positions are kept as doubles so that one comparison mask can blend magnitude and position
    // alike. Every 32-bit integer is exact in a double, so nothing is lost when the winner is
    // converted back.
    V index = laneindex<V>(lo);  // the rows' positions, for the candidate
    // The positions advance together with i: with W = 4 and lo = 8 they are 8,9,10,11 and then
    // 12,13,14,15. A change to one increment needs the same change to the other, or the search
    // would report wrong rows.
    for (int32_t i = lo; i + W <= hi; i += W, index += bcast<V>(W)) {
        // The multiplier must be taken before anything is stored to pcol, because the end of this
        // iteration overwrites the same elements with the next column's entries or with l.
        const cvec<V> l = multiplier(loadc<V>(pcol, i), p, w);
        if (carries) {
            // The tracking arrays start at row n1, so row i has slot i - n1: with n1 = 100, row
            // 103 uses slot 3. Carried ranges therefore have to start at n1 or later.
            const int32_t k = i - n1;
            // The owed update uses the values kept as lprev and rightprev, not this row's l. Each
            // row names its own column in outcol, so the lanes may need elements from different
            // places, hence the gather.
            if (paying)
                storec(outtrack, k,
                       carriedupdate(loadc<V>(outtrack, k), loadc<V>(lprev, k), gatherc<V>(rightprev, outcol + k)));
            // The diagonal entry is updated with this step's multiplier and the pivot row entry at
            // index i itself. Unlike the column pass, no prowfrom is subtracted here, so prow must
            // be a view that is addressed by row position.
            storec(diagtrack, k, carriedupdate(loadc<V>(diagtrack, k), l, loadc<V>(prow, i)));
            // The multiplier is kept because pcol will not hold it after this iteration when next
            // is set.
            storec(lcur, k, l);
        }
        cauchysum<V> sum;
        SELVANE_UNROLL
        for (int32_t t = 0; t < r; ++t) {
            const int32_t ix = i + t * ldG;
            // The sum takes gi, the generator after this step's update, and bn must likewise be
            // B's row pos+1 after the update. Column pos+1 therefore has to be finished, and
            // copied to bnext, before any row of the pass runs. Mixing old and new rows would give
            // an entry of neither step.
            const cvec<V> gi = rowupdate(loadc<V>(G, ix), l, pg[t]);
            storec(G, ix, gi);
            if (next) sum.term(gi, bn[t]);
        }
        if (next) {
            // This is the entry C(i, pos+1) as the next step will find it, so that step can choose
            // its pivot without another sweep over G.
            const cvec<V> e = sum.over(loadc<V>(x, i), yn, zero);
            storec(pcol, i, e);
            // Each lane keeps its own first largest magnitude, so a tie between lanes is not
            // settled here but when the lanes are joined in rowrange.
            if (search) consider(best, cabs1(e), index);
        } else {
            // Without a next column the multiplier replaces the entry, so after such a pass pcol
            // holds multipliers. A reader of pcol has to know which of the two forms the last pass
            // left.
            storec(pcol, i, l);
        }
    }
}

/* Rows lo..hi-1: whole vectors, then the tail one row at a time, the candidates joined in order. */
template <typename V, int R, rowkind kind, bool next>
SELVANE_INLINE bool rowrange(const rowpass &a, int32_t lo, int32_t hi, bool owed, candidate &best)
{
    constexpr int W = lanes<V>::n;
    // An empty range leaves best as it was, so the caller's earlier candidate survives.
    if (hi <= lo) return false;
    // With W = 4, lo = 5 and hi = 16 there are 11 rows: v = 13, so rows 5 to 12 go as two vectors
    // and rows 13 to 15 one at a time.
    const int32_t v = lo + (hi - lo) / W * W;
    lanemask<V> zero{};
    lanebest<V> vb = nobest<V>();
    bool tailzero = false;
    lanebest<double> tb = nobest<double>();
    rowvectors<V, R, kind, next>(a, lo, v, owed, zero, vb);
    if (W > 1) rowvectors<double, R, kind, next>(a, v, hi, owed, tailzero, tb);
    // Take two lanes and rows 10 to 13 of magnitudes 1,3,3,2. Lane 0 keeps 3 at row 12 and lane 1
    // keeps 3 at row 11. The join prefers the earlier of equals and gives row 11, as a search one
    // row at a time would.
    const candidate folded = acrosslanes(vb);
    // A tie keeps what best already holds, so the vectors' candidate must be offered before the
    // tail's, whose rows come later. For the same reason a caller that reuses best over several
    // ranges has to go through them in ascending order. A search that found nothing offers -Inf,
    // which replaces nothing.
    consider(best, folded.mag, folded.idx);
    consider(best, tb.mag, int32_t(tb.idx));
    return anylane(zero) || tailzero;
}

/* ------------------------------------------------------------------ */
/* Mode 1: rows or columns through all the steps                      */

/*
 * Steps 0..nsteps-1 for the NB vectors of rows (or columns) from k0: each
 * step's entry with row (column) i of the -I block, then the update with it.
 * The block stays in registers through the steps.
 */
template <typename V, int NB, mvside S>
SELVANE_INLINE void mvblock(const generators &c, int32_t nsteps, int32_t k0, lanemask<V> &zero)
{
    constexpr int W = lanes<V>::n;
    const bool rows = S == mvside::rows;
    // One body serves both sides: own is the generator matrix that is updated, other is only read,
    // and fixednodes belong to the side that other describes. For rows that means G, B and y; for
    // columns B, G and x.
    const carray own = rows ? c.G : c.B, other = rows ? c.B : c.G, fixednodes = rows ? c.y : c.x;
    const int32_t ldown = rows ? c.ldG : c.ldB, ldother = rows ? c.ldB : c.ldG, r = c.r;
    cvec<V> node[NB];
    SELVANE_UNROLL
    for (int b = 0; b < NB; ++b) node[b] = loadc<V>(rows ? c.x : c.y, k0 + b * W);
    // The steps cannot be reordered or shared out: step i+1 forms its entry from the generators
    // that step i has just written. Different blocks do not depend on each other in this way, so
    // each can run all its steps alone.
    for (int32_t i = 0; i < nsteps; ++i) {
        cauchysum<V> sum[NB];
        for (int32_t q = 0; q < r; ++q) {
            const cvec<V> oi = bcastc<V>(at(other, i + q * ldother));
            SELVANE_UNROLL
            for (int b = 0; b < NB; ++b) {
                const cvec<V> mine = loadc<V>(own, k0 + b * W + q * ldown);
                // The operands change places with the side so that G's value is first and B's, the
                // conjugated one, is second in both cases.
                sum[b].term(rows ? mine : oi, rows ? oi : mine);
            }
        }
        // The denominator keeps the order row node minus column node on both sides, so the block's
        // nodes stand first for rows and second for columns. Reversing it would flip the sign of
        // the entry.
        const cvec<V> fixed = bcastc<V>(at(fixednodes, i));
        cvec<V> e[NB];
        SELVANE_UNROLL
        for (int b = 0; b < NB; ++b)
            e[b] = rows ? sum[b].over(node[b], fixed, zero) : sum[b].over(fixed, node[b], zero);
        for (int32_t q = 0; q < r; ++q) {
            // Row i of own is read here while rows from k0 on are written. A range that starts at
            // nsteps or later keeps every row read here unchanged, so the result does not depend
            // on how the range is cut into blocks.
            const cvec<V> ri = bcastc<V>(at(own, i + q * ldown));
            SELVANE_UNROLL
            for (int b = 0; b < NB; ++b) {
                const int32_t ix = k0 + b * W + q * ldown;
                const cvec<V> o = loadc<V>(own, ix);
                storec(own, ix, rows ? mvrowupdate(o, e[b], ri) : mvcolumnupdate(o, e[b], ri));
            }
        }
    }
}

/* Rows (or columns) lo..hi-1: blocks of several vectors, then single vectors, then single values. */
template <typename V, mvside S>
SELVANE_INLINE bool mvrange(const generators &c, int32_t nsteps, int32_t lo, int32_t hi)
{
    constexpr int W = lanes<V>::n, NB = lanes<V>::mvblock;
    lanemask<V> zero{};
    bool tailzero = false;
    int32_t k = lo;
    // With W = 4 and NB = 3, the 18 positions 100 to 117 split into one block 100 to 111, one
    // vector 112 to 115 and the single values 116 and 117. Positions keep their place and are not
    // reordered; only the grouping differs.
    for (; k + NB * W <= hi; k += NB * W) mvblock<V, NB, S>(c, nsteps, k, zero);
    for (; k + W <= hi; k += W) mvblock<V, 1, S>(c, nsteps, k, zero);
    // With W = 1 the loop above has already brought k to hi, so this is compiled in for vectors
    // alone.
    if (W > 1)
        for (; k < hi; ++k) mvblock<double, 1, S>(c, nsteps, k, tailzero);
    return anylane(zero) || tailzero;
}

/* ------------------------------------------------------------------ */
/* The solver's orthonormal row generators                            */

/* Row i of a reflection pass (rangework.h), its sums in the partial vectors of lane type V at position q. */
template <typename V, bool upd, bool copy, bool sig, bool sq>
SELVANE_INLINE void reflectrow(const reflectpass &a, int32_t i, cvec<V> vi, cvec<V> &sacc, V &qacc)
{
    // A copying pass takes its values from src and leaves them in w; the others work on w in
    // place.
    cvec<V> val = copy ? loadc<V>(a.src, i) : loadc<V>(a.w, i);
    // The update comes before the sums, so both sums below are of the new value w - v*f and no
    // second sweep over the column is needed.
    if (upd) val = minus(val, cmul(vi, bcastc<V>(a.f)));
    if (upd || copy) storec(a.w, i, val);
    if (sig) sacc = plus(sacc, cmulconj(loadc<V>(a.c, i), val));
    if (sq) qacc = qacc + (val.re * val.re + val.im * val.im);
}

// One sweep over a column that can update or copy it and, in the same sweep, add to the sums of
// conj(c)*w and of |w|^2. The leading rows go one at a time, the middle in groups of eight, the
// rest one at a time again. Results are added to what sums already holds, so the caller sets its
// starting values and adds up the partial sums.
template <typename V, bool upd, bool copy, bool sig, bool sq>
SELVANE_INLINE void reflectrange(const reflectpass &a)
{
    // The eight partial sums fill NV vectors, so the lane count must divide 8: two lanes give four
    // vectors, eight lanes give one.
    constexpr int W = lanes<V>::n, NV = 8 / W;
    // The layout is three groups of eight: 0 to 7 for the real parts of the product sums, 8 to 15
    // for their imaginary parts, 16 to 23 for the squares. The vector part loads and stores all
    // 24, even in an instance that computes only one kind of sum.
    double *const sums = a.sums;
    const int32_t n = a.n, lo = upd ? a.j : 0;
    // Rows one at a time with their conditions until every condition holds from a multiple of 8 on.
    int32_t first = upd ? a.j + 1 : lo;
    // The vector part has no test for each row, so it may start only once row i is past the
    // starting rows of both sums. Row j is kept out of it as well, because its v comes from v0.
    if (sig) first = std::max(first, a.cfrom);
    if (sq) first = std::max(first, a.sqfrom);
    // With j = 2, cfrom = 0, sqfrom = 3 and n = 21, first is 3, body 8 and end 16: rows 2 to 7 go
    // singly, 8 to 15 as a group, 16 to 20 singly. When n = 5, body and end are both 5 and no
    // vector runs.
    const int32_t body = std::min(n, (first + 7) / 8 * 8), end = body + (n - body) / 8 * 8;
    const auto single = [&](int32_t i) {
        if (i < lo) return;
        // The reflection vector's element at j is passed as v0, and a.v is not read there.
        // Whatever a.v holds at index j has no influence.
        const cval vi = upd ? (i == a.j ? a.v0 : at(a.v, i)) : cval{0.0, 0.0};
        cval val = copy ? at(a.src, i) : at(a.w, i);
        if (upd) val = minus(val, cmul(vi, a.f));
        if (upd || copy) put(a.w, i, val);
        // The row number alone decides which partial sum a row adds to: row 13 adds to number 5.
        // The grouped rows start at a multiple of 8, so lane l of vector b also holds number b*W +
        // l. That makes the sums the same bits for every lane width.
        const int q = i & 7;
        if (sig && i >= a.cfrom) {
            const cval t = cmulconj(at(a.c, i), val);
            sums[q] = sums[q] + t.re;
            sums[8 + q] = sums[8 + q] + t.im;
        }
        if (sq && i >= a.sqfrom) sums[16 + q] = sums[16 + q] + (val.re * val.re + val.im * val.im);
    };
    for (int32_t i = lo; i < body; ++i) single(i);
    if (body < end) {
        // The accumulators start from the values the single rows have left in sums, not from zero.
        // Each partial sum is thus added up in row order without a break; adding a separate total
        // later would round differently.
        cvec<V> sacc[NV];
        V qacc[NV];
        SELVANE_UNROLL
        for (int b = 0; b < NV; ++b) {
            sacc[b] = {load<V>(sums + b * W), load<V>(sums + 8 + b * W)};
            qacc[b] = load<V>(sums + 16 + b * W);
        }
        for (int32_t i = body; i < end; i += 8) {
            SELVANE_UNROLL
            for (int b = 0; b < NV; ++b) {
                const cvec<V> vi = upd ? loadc<V>(a.v, i + b * W) : cvec<V>{V{}, V{}};
                reflectrow<V, upd, copy, sig, sq>(a, i + b * W, vi, sacc[b], qacc[b]);
            }
        }
        // The sums must be back in memory before the remaining rows run, since those add to the
        // array directly.
        SELVANE_UNROLL
        for (int b = 0; b < NV; ++b) {
            store<V>(sums + b * W, sacc[b].re);
            store<V>(sums + 8 + b * W, sacc[b].im);
            store<V>(sums + 16 + b * W, qacc[b]);
        }
    }
    for (int32_t i = std::max(end, body); i < n; ++i) single(i);
}

/* The Gram matrix's partial sums (rangework.h) over rows lo..hi-1, lo a multiple of 8 or hi = n, on R columns (0: a.R). */
template <typename V, int R>
SELVANE_INLINE void gramrows(const grampass &a, int32_t lo, int32_t hi)
{
    // P counts the column pairs t <= u, the upper triangle with its diagonal: 6 pairs for R = 3.
    // The other half of the matrix is the conjugate of this one and is not summed.
    constexpr int W = lanes<V>::n, NV = 8 / W, P = R > 0 ? R * (R + 1) / 2 : 1;
    const int32_t ld = a.ld, r = R > 0 ? R : a.R;
    double *const sums = a.sums;
    // A width known only at run time gives no fixed number of accumulators, so even the vector
    // sets go row by row here. The partial sums are chosen by row number as in the grouped path,
    // so the results agree.
    if (W == 1 || R == 0) {
        // One row at a time, each into its partial sum.
        for (int32_t i = lo; i < hi; ++i) {
            const int q = i & 7;
            // Pairs are numbered row by row of the triangle: for r = 3 they are (0,0), (0,1),
            // (0,2), (1,1), (1,2), (2,2). Each owns 16 doubles, eight real parts and then eight
            // imaginary ones. Row 13 of pair (1,2), p = 4 and q = 5, adds to sums[69] and
            // sums[77]. The grouped path below must keep the same numbering.
            int32_t p = 0;
            for (int32_t t = 0; t < r; ++t)
                for (int32_t u = t; u < r; ++u, ++p) {
                    const cval g = cmulconj(at(a.base, i + t * ld), at(a.base, i + u * ld));
                    sums[16 * p + q] = sums[16 * p + q] + g.re;
                    sums[16 * p + 8 + q] = sums[16 * p + 8 + q] + g.im;
                }
        }
        return;
    }
    cvec<V> acc[P][NV];
    SELVANE_UNROLL
    for (int p = 0; p < P; ++p) {
        SELVANE_UNROLL
        for (int b = 0; b < NV; ++b) acc[p][b] = {load<V>(sums + 16 * p + b * W), load<V>(sums + 16 * p + 8 + b * W)};
    }
    // Each turn reads eight full rows, so hi - lo must be a multiple of 8 here; the entry point
    // rounds its range down and leaves the rest to the row-by-row path. A start at a multiple of 8
    // keeps lane and partial sum matched.
    for (int32_t i = lo; i < hi; i += 8) {
        SELVANE_UNROLL
        for (int b = 0; b < NV; ++b) {
            cvec<V> row[R > 0 ? R : 1];
            SELVANE_UNROLL
            for (int t = 0; t < R; ++t) row[t] = loadc<V>(a.base, i + b * W + t * ld);
            int p = 0;
            SELVANE_UNROLL
            for (int t = 0; t < R; ++t) {
                SELVANE_UNROLL
                for (int u = t; u < R; ++u, ++p) acc[p][b] = plus(acc[p][b], cmulconj(row[t], row[u]));
            }
        }
    }
    // Storing back lets a later call, such as the one for the last rows, go on from these values.
    SELVANE_UNROLL
    for (int p = 0; p < P; ++p) {
        SELVANE_UNROLL
        for (int b = 0; b < NV; ++b) {
            store<V>(sums + 16 * p + b * W, acc[p][b].re);
            store<V>(sums + 16 * p + 8 + b * W, acc[p][b].im);
        }
    }
}

/* Rows lo..hi-1 of a triangular product (rangework.h), whole vectors of them; R columns (0: a.R). */
template <typename V, int R>
SELVANE_INLINE void trianglerows(const trianglepass &a, int32_t lo, int32_t hi)
{
    constexpr int RR = R > 0 ? R : 1;
    const int32_t ld = a.ld, r = R > 0 ? R : a.R;
    const carray base = a.base, F = a.F;
    if (R == 0) {
        // The width known at run time: each value from memory.
        for (int32_t i = lo; i < hi; i += lanes<V>::n)
            for (int32_t t = 0; t < r; ++t) {
                // Both forms overwrite the row in place and depend on t rising. The solve needs
                // columns below t already replaced by their solution; the product needs columns
                // above t still unchanged. Turning the loop round would break both.
                if (a.solve) {
                    cvec<V> s = loadc<V>(base, i + t * ld);
                    for (int32_t u = 0; u < t; ++u)
                        s = minus(s, cmul(loadc<V>(base, i + u * ld), bcastc<V>(at(F, u + t * r))));
                    // Solving X*F = row for upper triangular F, with r = 2: x0 = s0/F(0,0), then
                    // x1 = (s1 - x0*F(0,1))/F(1,1). The quotient takes its reciprocal from d[t],
                    // which must hold 1/|F(t,t)|^2.
                    storec(base, i + t * ld, cquot(s, bcastc<V>(at(F, t + t * r)), bcast<V>(a.d[t])));
                } else {
                    // This is the row times the conjugate transpose of F: column t becomes the sum
                    // over u >= t of conj(F(t,u)) times the old column u. For r = 2 column 0 uses
                    // both old columns and column 1 only itself.
                    cvec<V> s = cmulconj(bcastc<V>(at(F, t + t * r)), loadc<V>(base, i + t * ld));
                    for (int32_t u = t + 1; u < r; ++u)
                        s = plus(s, cmulconj(bcastc<V>(at(F, t + u * r)), loadc<V>(base, i + u * ld)));
                    storec(base, i + t * ld, s);
                }
            }
        return;
    }
    cvec<V> f[RR][RR];
    V d[RR];
    SELVANE_UNROLL
    for (int t = 0; t < R; ++t) {
        // The reciprocals are read only for a solve, so a product may leave d without an array.
        d[t] = a.solve ? bcast<V>(a.d[t]) : V{};
        // The whole R x R square is loaded, although the loops below use just the diagonal and
        // what lies above it. The lower part must be readable, but its values do not matter.
        SELVANE_UNROLL
        for (int u = 0; u < R; ++u) f[t][u] = bcastc<V>(at(F, t + u * R));
    }
    // Whole vectors are loaded and stored, so hi - lo must be a multiple of the lane count. The
    // entry point passes such a range and sends the remaining rows through the instance on
    // doubles.
    for (int32_t i = lo; i < hi; i += lanes<V>::n) {
        cvec<V> row[RR];
        SELVANE_UNROLL
        for (int t = 0; t < R; ++t) row[t] = loadc<V>(base, i + t * ld);
        if (a.solve) {
            SELVANE_UNROLL
            for (int t = 0; t < R; ++t) {
                cvec<V> s = row[t];
                SELVANE_UNROLL
                for (int u = 0; u < t; ++u) s = minus(s, cmul(row[u], f[u][t]));
                // row[t] now holds the solution's value, and the later columns subtract their
                // share of that one, not of the original.
                row[t] = cquot(s, f[t][t], d[t]);
            }
        } else {
            SELVANE_UNROLL
            for (int t = 0; t < R; ++t) {
                cvec<V> s = cmulconj(f[t][t], row[t]);
                SELVANE_UNROLL
                for (int u = t + 1; u < R; ++u) s = plus(s, cmulconj(f[t][u], row[u]));
                // Overwriting row[t] at once is possible because the later turns read only columns
                // after t.
                row[t] = s;
            }
        }
        SELVANE_UNROLL
        for (int t = 0; t < R; ++t) storec(base, i + t * ld, row[t]);
    }
}

}  // namespace

/*
 * The kernel set of one instruction set: each kernel its own function per
 * unrolled width, compiled for that target (ATTR), with the templates above
 * inlined into it, and a small entry point that picks the width.
 */
#define SELVANE_KERNELSET(NAME, ATTR, V)                                                                               \
    namespace {                                                                                                        \
    template <int R>                                                                                                   \
    ATTR __attribute__((noinline)) bool NAME##columnswide(const columnpass &a, int32_t lo, int32_t hi,                 \
                                                          const cval *given)                                           \
    {                                                                                                                  \
        return given ? columnrange<V, R, true>(a, lo, hi, *given) : columnrange<V, R, false>(a, lo, hi, {});           \
    }                                                                                                                  \
    template <int R, rowkind K, bool N>                                                                                \
    ATTR __attribute__((noinline)) bool NAME##rowskind(const rowpass &a, int32_t lo, int32_t hi, bool owed,            \
                                                       candidate &best)                                                \
    {                                                                                                                  \
        return rowrange<V, R, K, N>(a, lo, hi, owed, best);                                                            \
    }                                                                                                                  \
    template <int R, rowkind K>                                                                                        \
    bool NAME##rowsnext(const rowpass &a, int32_t lo, int32_t hi, bool owed, bool next, candidate &best)               \
    {                                                                                                                  \
        return next ? NAME##rowskind<R, K, true>(a, lo, hi, owed, best)                                                \
                    : NAME##rowskind<R, K, false>(a, lo, hi, owed, best);                                              \
    }                                                                                                                  \
    template <int R>                                                                                                   \
    bool NAME##rowswide(const rowpass &a, int32_t lo, int32_t hi, rowkind kind, bool owed, bool next, candidate &best) \
    {                                                                                                                  \
        switch (kind) {                                                                                                \
        case rowkind::carried: return NAME##rowsnext<R, rowkind::carried>(a, lo, hi, owed, next, best);                \
        case rowkind::candidate: return NAME##rowsnext<R, rowkind::candidate>(a, lo, hi, owed, next, best);            \
        default: return NAME##rowsnext<R, rowkind::plain>(a, lo, hi, owed, next, best);                                \
        }                                                                                                              \
    }                                                                                                                  \
    bool NAME##columns(const columnpass &a, int32_t lo, int32_t hi, const cval *given)                                 \
    {                                                                                                                  \
        if (hi <= lo) return false;                                                                                    \
        switch (a.c->r == a.c->rB ? unrolled(a.c->r) : 0) {                                                            \
        case 1: return NAME##columnswide<1>(a, lo, hi, given);                                                         \
        case 2: return NAME##columnswide<2>(a, lo, hi, given);                                                         \
        case 3: return NAME##columnswide<3>(a, lo, hi, given);                                                         \
        case 4: return NAME##columnswide<4>(a, lo, hi, given);                                                         \
        default: return NAME##columnswide<0>(a, lo, hi, given);                                                        \
        }                                                                                                              \
    }                                                                                                                  \
    bool NAME##rows(const rowpass &a, int32_t lo, int32_t hi, rowkind kind, bool owed, bool next, candidate &best)     \
    {                                                                                                                  \
        if (hi <= lo) return false;                                                                                    \
        switch (unrolled(a.c->r)) {                                                                                    \
        case 1: return NAME##rowswide<1>(a, lo, hi, kind, owed, next, best);                                           \
        case 2: return NAME##rowswide<2>(a, lo, hi, kind, owed, next, best);                                           \
        case 3: return NAME##rowswide<3>(a, lo, hi, kind, owed, next, best);                                           \
        case 4: return NAME##rowswide<4>(a, lo, hi, kind, owed, next, best);                                           \
        default: return NAME##rowswide<0>(a, lo, hi, kind, owed, next, best);                                          \
        }                                                                                                              \
    }                                                                                                                  \
    template <mvside S>                                                                                                \
    ATTR __attribute__((noinline)) bool NAME##mvside(const generators &c, int32_t nsteps, int32_t lo, int32_t hi)      \
    {                                                                                                                  \
        return mvrange<V, S>(c, nsteps, lo, hi);                                                                       \
    }                                                                                                                  \
    bool NAME##mvrange(const generators &c, int32_t nsteps, int32_t lo, int32_t hi, mvside side)                       \
    {                                                                                                                  \
        return side == mvside::rows ? NAME##mvside<mvside::rows>(c, nsteps, lo, hi)                                    \
                                    : NAME##mvside<mvside::columns>(c, nsteps, lo, hi);                                \
    }                                                                                                                  \
    template <bool upd, bool copy, bool sig, bool sq>                                                                  \
    ATTR __attribute__((noinline)) void NAME##reflectwith(const reflectpass &a)                                        \
    {                                                                                                                  \
        reflectrange<V, upd, copy, sig, sq>(a);                                                                        \
    }                                                                                                                  \
    template <bool upd, bool copy>                                                                                     \
    void NAME##reflectsums(const reflectpass &a)                                                                       \
    {                                                                                                                  \
        const bool sig = a.c.re != nullptr, sq = a.sqfrom >= 0;                                                        \
        if (sig && sq) NAME##reflectwith<upd, copy, true, true>(a);                                                    \
        else if (sig) NAME##reflectwith<upd, copy, true, false>(a);                                                    \
        else if (sq) NAME##reflectwith<upd, copy, false, true>(a);                                                     \
        else NAME##reflectwith<upd, copy, false, false>(a);                                                            \
    }                                                                                                                  \
    void NAME##reflect(const reflectpass &a)                                                                           \
    {                                                                                                                  \
        if (a.j >= 0) NAME##reflectsums<true, false>(a);                                                               \
        else if (a.src.re != nullptr) NAME##reflectsums<false, true>(a);                                               \
        else NAME##reflectsums<false, false>(a);                                                                       \
    }                                                                                                                  \
    template <int R>                                                                                                   \
    ATTR __attribute__((noinline)) void NAME##trianglevec(const trianglepass &a, int32_t lo, int32_t hi)               \
    {                                                                                                                  \
        trianglerows<V, R>(a, lo, hi);                                                                                 \
    }                                                                                                                  \
    void NAME##triangle(const trianglepass &a, int32_t lo, int32_t hi)                                                 \
    {                                                                                                                  \
        const int32_t v = lo + (hi - lo) / lanes<V>::n * lanes<V>::n;                                                  \
        if (v > lo) {                                                                                                  \
            switch (unrolled(a.R)) {                                                                                   \
            case 1: NAME##trianglevec<1>(a, lo, v); break;                                                             \
            case 2: NAME##trianglevec<2>(a, lo, v); break;                                                             \
            case 3: NAME##trianglevec<3>(a, lo, v); break;                                                             \
            case 4: NAME##trianglevec<4>(a, lo, v); break;                                                             \
            default: NAME##trianglevec<0>(a, lo, v); break;                                                            \
            }                                                                                                          \
        }                                                                                                              \
        if (v < hi) trianglerows<double, 0>(a, v, hi);                                                                 \
    }                                                                                                                  \
    template <int R>                                                                                                   \
    ATTR __attribute__((noinline)) void NAME##gramwide(const grampass &a, int32_t lo, int32_t hi)                      \
    {                                                                                                                  \
        gramrows<V, R>(a, lo, hi);                                                                                     \
    }                                                                                                                  \
    void NAME##gram(const grampass &a)                                                                                 \
    {                                                                                                                  \
        const int32_t body = a.n / 8 * 8;                                                                              \
        switch (unrolled(a.R)) {                                                                                       \
        case 1: NAME##gramwide<1>(a, 0, body); break;                                                                  \
        case 2: NAME##gramwide<2>(a, 0, body); break;                                                                  \
        case 3: NAME##gramwide<3>(a, 0, body); break;                                                                  \
        case 4: NAME##gramwide<4>(a, 0, body); break;                                                                  \
        default: NAME##gramwide<0>(a, 0, body); break;                                                                 \
        }                                                                                                              \
        gramrows<double, 0>(a, body, a.n);                                                                             \
    }                                                                                                                  \
    }                                                                                                                  \
    extern const kernelset NAME##kernels;                                                                              \
    const kernelset NAME##kernels = {NAME##columns, NAME##rows,     NAME##mvrange,                                     \
                                     NAME##reflect, NAME##triangle, NAME##gram};

#endif
