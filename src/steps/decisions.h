/*
 * decisions.h -- the work around a step's decisions that the eliminations
 * of one pass a step (mode 0's schurc.cpp, the solver's solver/solve.cpp)
 * do alike, written once: the pivot column of the first step, the row that
 * joins at a step, the interchange, the pivot row's generators copied out
 * for the pass, the row pass's common fields, and column pos+1, which the
 * decisions take on themselves.
 */
#ifndef SELVANE_DECISIONS_H
#define SELVANE_DECISIONS_H

#include "steps/generators.h"
#include "steps/pivots.h"
#include "steps/rangework.h"

#include <cstdint>

/*
 * The set-up pass's share of the first pivot column, rows of `rows`:
 * pcol[i] = C(i, 0) from the generators, and each row from
 * firstcandidate on, in order, a candidate for the first pivot in best.
 * True when an entry met equal nodes.
 */
inline bool firstpivotcolumn(const generators &c, carray pcol, range rows, int32_t firstcandidate, candidate &best)
{
    bool zero = false;
    for (int32_t i = rows.lo; i < rows.hi; ++i) {
        put(pcol, i, cauchyentry(c, i, 0, zero));
        if (i >= firstcandidate) consider(best, cabs1(at(pcol, i)), i);
    }
    return zero;
}

/*
 * The row that joins the elimination at this step: its entry in the pivot
 * column is the unit of its block, written straight in (its node is the
 * column's, so it is never evaluated).
 */
inline void joinrow(carray pcol, int32_t row, cval unit) { put(pcol, row, unit); }

/* Positions a and b exchange their rows: node, generator row and pivot column entry. */
inline void exchangerows(generators &c, carray pcol, int32_t a, int32_t b)
{
    swap(pcol, a, b);
    swap(c.x, a, b);
    for (int32_t t = 0; t < c.r; ++t) swap(c.G, a + t * c.ldG, b + t * c.ldG);
}

/*
 * The pivot row's generators copied out contiguously for the pass: G row
 * pos (r values) into gpiv, B row pos (rB values) into bpiv.
 */
inline void copypivotrow(const generators &c, int32_t pos, carray gpiv, carray bpiv)
{
    for (int32_t t = 0; t < c.r; ++t) put(gpiv, t, at(c.G, pos + t * c.ldG));
    for (int32_t t = 0; t < c.rB; ++t) put(bpiv, t, at(c.B, pos + t * c.ldB));
}

/*
 * The row pass of the step at pos with pivot p (w = pivrecip(p)): the
 * rows' multipliers from pcol, G row pos from gpiv, B row pos+1 from bnext
 * and, when search, the next pivot's candidates weighed; the carried
 * entries' fields, which only mode 0's middle rows use, left empty.
 */
inline rowpass steprows(const generators &c, int32_t pos, carray gpiv, cval p, double w, carray pcol, carray bnext,
                        bool search)
{
    rowpass a{};
    a.c = &c;
    a.pos = pos;
    a.gpiv = gpiv;
    a.p = p;
    a.w = w;
    a.pcol = pcol;
    a.bnext = bnext;
    a.search = search;
    return a;
}

/*
 * Column j = pos+1 of the column pass a, in the decisions, so that the
 * pass's rows can evaluate the next step's pivot column as they go: its
 * pivot row entry (given where given is not null) and its update, with
 * the scalar routine, then B row j as the step leaves it, its first r
 * values, into bnext.  True when its entry met equal nodes.
 */
inline bool nextcolumn(const columnpass &a, int32_t j, const cval *given, carray bnext)
{
    const bool zero = scalarkernels.columns(a, j, j + 1, given);
    const generators &c = *a.c;
    for (int32_t t = 0; t < c.r; ++t) put(bnext, t, at(c.B, j + t * c.ldB));
    return zero;
}

#endif
