/*
 * ranges.h -- the routines of rangework.h as templates over the lane type V
 * (double, v2, v4), compiled into one table per lane type by
 * SELVANE_KERNELSET below: the scalar reference (scalar.cpp) and the vector
 * kernels (kernels/), the vector ones with the scalar code for the tail of
 * each range.
 *
 * Every kernel is written with the complex operations of generators.h on
 * whole lanes, so each lane gets exactly the scalar operations.  The inner
 * products and generator updates are unrolled over the generator width R
 * when it is small (1 to 4, the common case), or run over the width known
 * only at run time (R = 0).
 */
#ifndef SELVANE_RANGES_H
#define SELVANE_RANGES_H

#include "steps/lanes.h"
#include "steps/pivots.h"
#include "steps/rangework.h"
#include "steps/updates.h"

namespace {

const int widest = 4;

#ifndef SELVANE_COLUMNBLOCK
#define SELVANE_COLUMNBLOCK 2
#endif

/* The mask of lanes of V. */
template <typename V>
using lanemask = decltype(zerolanes(cvec<V>{}));

/* The R (or, for R = 0, r) values of a generator row, each broadcast over the lanes. */
template <typename V, int R>
struct broadcastrow {
    cvec<V> v[R > 0 ? R : 1];
    carray a;
    int32_t i, ld;

    SELVANE_INLINE broadcastrow(carray a, int32_t i, int32_t ld) : a(a), i(i), ld(ld)
    {
        for (int t = 0; t < R; ++t) v[t] = bcastc<V>(at(a, i + t * ld));
    }
    SELVANE_INLINE cvec<V> operator[](int32_t t) const { return R > 0 ? v[t] : bcastc<V>(at(a, i + t * ld)); }
};

/* a[idx[l]] in lane l; one load broadcast where every lane wants the same element, as most do. */
template <typename V>
SELVANE_INLINE cvec<V> gatherc(carray a, const int32_t *idx)
{
    bool same = true;
    for (int l = 1; l < lanes<V>::n; ++l) same &= idx[l] == idx[0];
    if (same) return bcastc<V>(at(a, idx[0]));
    return {gather<V>(a.re, idx), gather<V>(a.im, idx)};
}

/* The width a kernel unrolls to: r when small, else 0. */
inline int unrolled(int32_t r) { return r >= 1 && r <= widest ? r : 0; }

/* ------------------------------------------------------------------ */
/* Mode 0: the pivot row and B                                        */

/*
 * The kernels copy what they use of their arguments into locals first: the
 * vector stores may alias anything, and would otherwise make the compiler
 * load every pointer and stride again after each of them.  The pivot row's
 * generators come as copies: G row z and B row z share cache lines with
 * rows z+1.., which the same pass updates, on another thread as a rule.
 */
template <typename V, int R, int NB, bool given>
SELVANE_INLINE void columnsof(const columnpass &a, int32_t lo, int32_t hi, cval entry, lanemask<V> &zero)
{
    constexpr int W = lanes<V>::n;
    const generators &g = *a.c;
    const carray B = g.B, y = g.y, prow = a.prow;
    const int32_t prowfrom = a.prowfrom;
    const int32_t ldB = g.ldB;
    const int32_t r = R > 0 ? R : g.r;
    const int32_t rB = R > 0 ? R : g.rB;  // R > 0 only where rB = r
    const broadcastrow<V, R> pg(a.gz, 0, 1);
    const broadcastrow<V, R> bz(a.bz, 0, 1);
    const cvec<V> p = bcastc<V>(a.p), x = bcastc<V>(at(g.x, a.z));
    const V w = bcast<V>(a.w);
    // NB vectors of columns at a time, each one's entry and multiplier before any of their stores,
    // so that the vectors' chains of arithmetic overlap.
    for (int32_t j = lo; j + NB * W <= hi; j += NB * W) {
        cvec<V> e[NB], v[NB];
        SELVANE_UNROLL
        for (int b = 0; b < NB; ++b) {
            const int32_t jb = j + b * W;
            if (given) {
                e[b] = bcastc<V>(entry);
            } else {
                e[b] = {V{}, V{}};
                SELVANE_UNROLL
                for (int32_t t = 0; t < r; ++t) e[b] = dotstep(e[b], pg[t], loadc<V>(B, jb + t * ldB));
                e[b] = cauchyquot(e[b], minus(x, loadc<V>(y, jb)), zero);
            }
            v[b] = multiplier(e[b], p, w);
        }
        SELVANE_UNROLL
        for (int b = 0; b < NB; ++b) {
            const int32_t jb = j + b * W;
            storec(prow, jb - prowfrom, e[b]);
            SELVANE_UNROLL
            for (int32_t t = 0; t < rB; ++t) {
                const int32_t ix = jb + t * ldB;
                storec(B, ix, columnupdate(loadc<V>(B, ix), v[b], bz[t]));
            }
        }
    }
}

/* Columns lo..hi-1: blocks of vectors, single vectors, then the tail one column at a time. */
template <typename V, int R, bool given>
SELVANE_INLINE bool columnrange(const columnpass &a, int32_t lo, int32_t hi, cval entry)
{
    constexpr int W = lanes<V>::n, NB = SELVANE_COLUMNBLOCK;
    const int32_t b = lo + (hi - lo) / (NB * W) * (NB * W), v = lo + (hi - lo) / W * W;
    lanemask<V> zero{};
    bool tailzero = false;
    columnsof<V, R, NB, given>(a, lo, b, entry, zero);
    columnsof<V, R, 1, given>(a, b, v, entry, zero);
    if (W > 1) columnsof<double, R, 1, given>(a, v, hi, entry, tailzero);
    return anylane(zero) || tailzero;
}

/* ------------------------------------------------------------------ */
/* Mode 0: the rows of G, and the next pivot column                   */

template <typename V, int R, rowkind kind, bool next>
SELVANE_INLINE void rowsof(const rowpass &a, int32_t lo, int32_t hi, bool owed, lanemask<V> &zero, lanebest<V> &best)
{
    constexpr int W = lanes<V>::n;
    constexpr bool carries = kind == rowkind::carried, candidates = kind != rowkind::plain;
    const generators &g = *a.c;
    const carray G = g.G, x = g.x, pcol = a.pcol, prow = a.prow, diagtrack = a.diagtrack, outtrack = a.outtrack;
    const carray lprev = a.lprev, lcur = a.lcur, rightprev = a.rightprev;
    const int32_t ldG = g.ldG, n1 = a.n1;
    const int32_t *outcol = a.outcol;
    const bool paying = carries && owed && a.hasright, search = candidates && a.search;
    const int32_t r = R > 0 ? R : g.r;
    const broadcastrow<V, R> pg(a.gz, 0, 1);
    const broadcastrow<V, R> bn(a.bnext, 0, 1);
    const cvec<V> p = bcastc<V>(a.p), yn = bcastc<V>(next ? at(g.y, a.z + 1) : cval{0.0, 0.0});
    const V w = bcast<V>(a.w);
    V index = laneindex<V>(lo);  // the rows' positions, for the candidate
    for (int32_t i = lo; i + W <= hi; i += W, index += bcast<V>(W)) {
        const cvec<V> l = multiplier(loadc<V>(pcol, i), p, w);
        if (carries) {
            const int32_t k = i - n1;
            if (paying)
                storec(outtrack, k, carriedupdate(loadc<V>(outtrack, k), loadc<V>(lprev, k), gatherc<V>(rightprev, outcol + k)));
            storec(diagtrack, k, carriedupdate(loadc<V>(diagtrack, k), l, loadc<V>(prow, i)));
            storec(lcur, k, l);
        }
        cvec<V> e = {V{}, V{}};
        SELVANE_UNROLL
        for (int32_t t = 0; t < r; ++t) {
            const int32_t ix = i + t * ldG;
            const cvec<V> gi = rowupdate(loadc<V>(G, ix), l, pg[t]);
            storec(G, ix, gi);
            if (next) e = dotstep(e, gi, bn[t]);
        }
        if (next) {
            e = cauchyquot(e, minus(loadc<V>(x, i), yn), zero);
            storec(pcol, i, e);
            if (search) consider(best, cabs1(e), index);
        } else {
            storec(pcol, i, l);
        }
    }
}

/* Rows lo..hi-1: whole vectors, then the tail one row at a time, the candidates joined in order. */
template <typename V, int R, rowkind kind, bool next>
SELVANE_INLINE bool rowrange(const rowpass &a, int32_t lo, int32_t hi, bool owed, candidate &best)
{
    constexpr int W = lanes<V>::n;
    if (hi <= lo) return false;
    const int32_t v = lo + (hi - lo) / W * W;
    lanemask<V> zero{};
    lanebest<V> vb = nobest<V>();
    bool tailzero = false;
    lanebest<double> tb = nobest<double>();
    rowsof<V, R, kind, next>(a, lo, v, owed, zero, vb);
    if (W > 1) rowsof<double, R, kind, next>(a, v, hi, owed, tailzero, tb);
    const candidate folded = acrosslanes(vb);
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
    const carray own = rows ? c.G : c.B, other = rows ? c.B : c.G, fixednodes = rows ? c.y : c.x;
    const int32_t ldown = rows ? c.ldG : c.ldB, ldother = rows ? c.ldB : c.ldG, r = c.r;
    cvec<V> node[NB];
    SELVANE_UNROLL
    for (int b = 0; b < NB; ++b) node[b] = loadc<V>(rows ? c.x : c.y, k0 + b * W);
    for (int32_t i = 0; i < nsteps; ++i) {
        cvec<V> s[NB];
        SELVANE_UNROLL
        for (int b = 0; b < NB; ++b) s[b] = {V{}, V{}};
        for (int32_t q = 0; q < r; ++q) {
            const cvec<V> oi = bcastc<V>(at(other, i + q * ldother));
            SELVANE_UNROLL
            for (int b = 0; b < NB; ++b) {
                const cvec<V> mine = loadc<V>(own, k0 + b * W + q * ldown);
                s[b] = rows ? dotstep(s[b], mine, oi) : dotstep(s[b], oi, mine);
            }
        }
        const cvec<V> fixed = bcastc<V>(at(fixednodes, i));
        cvec<V> e[NB];
        SELVANE_UNROLL
        for (int b = 0; b < NB; ++b) e[b] = cauchyquot(s[b], rows ? minus(node[b], fixed) : minus(fixed, node[b]), zero);
        for (int32_t q = 0; q < r; ++q) {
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

#ifndef SELVANE_MVBLOCKS
#define SELVANE_MVBLOCKS 4, 5, 6, 8
#endif

/* Vectors of the -I side's block, for one, two, four and eight lanes: as many as stay in the
 * registers with the step's broadcasts (more spill, and the block gets slower, not faster). */
template <typename V>
constexpr int mvblockcount()
{
    constexpr int counts[] = {SELVANE_MVBLOCKS};
    return counts[lanes<V>::n == 8 ? 3 : lanes<V>::n == 4 ? 2 : lanes<V>::n == 2 ? 1 : 0];
}

/* Rows (or columns) lo..hi-1: blocks of several vectors, then single vectors, then single values. */
template <typename V, mvside S>
SELVANE_INLINE bool mvsided(const generators &c, int32_t nsteps, int32_t lo, int32_t hi)
{
    constexpr int W = lanes<V>::n, NB = mvblockcount<V>();
    lanemask<V> zero{};
    bool tailzero = false;
    int32_t k = lo;
    for (; k + NB * W <= hi; k += NB * W) mvblock<V, NB, S>(c, nsteps, k, zero);
    for (; k + W <= hi; k += W) mvblock<V, 1, S>(c, nsteps, k, zero);
    if (W > 1)
        for (; k < hi; ++k) mvblock<double, 1, S>(c, nsteps, k, tailzero);
    return anylane(zero) || tailzero;
}

}  // namespace

/*
 * The kernel set of one instruction set: each kernel its own function per
 * unrolled width, compiled for that target (ATTR), with the templates above
 * inlined into it, and a small entry point that picks the width.
 */
#define SELVANE_KERNELSET(NAME, ATTR, V)                                                                    \
    namespace {                                                                                             \
    template <int R>                                                                                        \
    ATTR __attribute__((noinline)) bool NAME##columnswide(const columnpass &a, int32_t lo, int32_t hi,     \
                                                          const cval *given)                                \
    {                                                                                                       \
        return given ? columnrange<V, R, true>(a, lo, hi, *given) : columnrange<V, R, false>(a, lo, hi, {}); \
    }                                                                                                       \
    template <int R, rowkind K, bool N>                                                                     \
    ATTR __attribute__((noinline)) bool NAME##rowskind(const rowpass &a, int32_t lo, int32_t hi, bool owed,   \
                                                       candidate &best)                                     \
    {                                                                                                       \
        return rowrange<V, R, K, N>(a, lo, hi, owed, best);                                                 \
    }                                                                                                       \
    template <int R, rowkind K>                                                                             \
    bool NAME##rowsnext(const rowpass &a, int32_t lo, int32_t hi, bool owed, bool next, candidate &best)    \
    {                                                                                                       \
        return next ? NAME##rowskind<R, K, true>(a, lo, hi, owed, best)                                     \
                    : NAME##rowskind<R, K, false>(a, lo, hi, owed, best);                                   \
    }                                                                                                       \
    template <int R>                                                                                        \
    bool NAME##rowswide(const rowpass &a, int32_t lo, int32_t hi, rowkind kind, bool owed, bool next,        \
                        candidate &best)                                                                    \
    {                                                                                                       \
        switch (kind) {                                                                                     \
        case rowkind::carried: return NAME##rowsnext<R, rowkind::carried>(a, lo, hi, owed, next, best);     \
        case rowkind::candidate: return NAME##rowsnext<R, rowkind::candidate>(a, lo, hi, owed, next, best); \
        default: return NAME##rowsnext<R, rowkind::plain>(a, lo, hi, owed, next, best);                     \
        }                                                                                                   \
    }                                                                                                       \
    bool NAME##columns(const columnpass &a, int32_t lo, int32_t hi, const cval *given)                      \
    {                                                                                                       \
        if (hi <= lo) return false;                                                                         \
        switch (a.c->r == a.c->rB ? unrolled(a.c->r) : 0) {                                                 \
        case 1: return NAME##columnswide<1>(a, lo, hi, given);                                             \
        case 2: return NAME##columnswide<2>(a, lo, hi, given);                                             \
        case 3: return NAME##columnswide<3>(a, lo, hi, given);                                             \
        case 4: return NAME##columnswide<4>(a, lo, hi, given);                                             \
        default: return NAME##columnswide<0>(a, lo, hi, given);                                            \
        }                                                                                                   \
    }                                                                                                       \
    bool NAME##rows(const rowpass &a, int32_t lo, int32_t hi, rowkind kind, bool owed, bool next,           \
                    candidate &best)                                                                        \
    {                                                                                                       \
        if (hi <= lo) return false;                                                                         \
        switch (unrolled(a.c->r)) {                                                                         \
        case 1: return NAME##rowswide<1>(a, lo, hi, kind, owed, next, best);                                \
        case 2: return NAME##rowswide<2>(a, lo, hi, kind, owed, next, best);                                \
        case 3: return NAME##rowswide<3>(a, lo, hi, kind, owed, next, best);                                \
        case 4: return NAME##rowswide<4>(a, lo, hi, kind, owed, next, best);                                \
        default: return NAME##rowswide<0>(a, lo, hi, kind, owed, next, best);                               \
        }                                                                                                   \
    }                                                                                                       \
    template <mvside S>                                                                                     \
    ATTR __attribute__((noinline)) bool NAME##mvside(const generators &c, int32_t nsteps, int32_t lo, int32_t hi) \
    {                                                                                                       \
        return mvsided<V, S>(c, nsteps, lo, hi);                                                            \
    }                                                                                                       \
    bool NAME##mvrange(const generators &c, int32_t nsteps, int32_t lo, int32_t hi, mvside side)            \
    {                                                                                                       \
        return side == mvside::rows ? NAME##mvside<mvside::rows>(c, nsteps, lo, hi)                         \
                                    : NAME##mvside<mvside::columns>(c, nsteps, lo, hi);                     \
    }                                                                                                       \
    }                                                                                                       \
    extern const kernelset NAME##kernels;                                                                   \
    const kernelset NAME##kernels = {NAME##columns, NAME##rows, NAME##mvrange};

#endif
