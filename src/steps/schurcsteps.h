/*
 * schurcsteps.h -- mode 0: the working matrix, its working state, and the
 * decisions of each elimination step, written once.
 *
 * M has n1+2*n2 rows and 2*n1+n2 columns, grouped as
 *
 *                 left (n1)     centre (n2)        right (n1)
 *     top (n1)    I             generators         0
 *     middle (n2) generators    generators, but    generators
 *                               diagonal 0
 *     bottom (n2) 0             0 | 1 | generators generators
 *
 * where bottom row n1+n2+j is 0 left of centre column n1+j and 1 on it.  A
 * row at position i has node x[i] and generator row G(i,:); column j has
 * node y[j] and generator row B(j,:).  Entries that the displacement formula
 * does not give (the identity and zero blocks, the middle diagonal, the unit
 * entries of the bottom rows) are never evaluated: they are written straight
 * into the pivot column and row, or carried in the working state.
 *
 * Step z eliminates column z.  The leading steps (z < n1) take pivot 1 from
 * top row z or, with pivoting, a larger middle entry, whose row then swaps
 * places with the top row.  The trailing steps (z = n1+m) take their pivots
 * from the middle rows, and bottom row n1+n2+m joins the elimination at
 * step m.  Every step updates the generators of the rows and columns that
 * remain, so that they describe the Schur complement of the columns
 * eliminated so far, and updates the carried entries explicitly.  After all
 * n1+n2 steps, bottom rows of x and G and right rows of y and B generate the
 * n2 x n1 Schur complement of the leading (n1+n2) x (n1+n2) block.
 *
 * Carried entries of the middle position k (row n1+k):
 *   diagtrack[k]  its current entry in centre column n1+k;
 *   outtrack[k]   its current entry in right column n1+n2+outcol[k]: the
 *                 zero of a top row that moved there (outcol = its number),
 *                 or, for a middle row, its entry in the first right column.
 * A row whose perm entry is its own position takes its diagonal from
 * diagtrack when it becomes the pivot row; any other row its right-column
 * entry from outtrack.  Without left columns (n1 = 0) there are no right
 * columns and so no right-column entry to carry.
 *
 * The reference (schurc.cpp) and the fast schedule (schurcfast.cpp) differ
 * only in how they share out the work of a step; every decision of a step
 * (which pivot, which rows to exchange, which entry is carried, whether to
 * stop) is taken by the functions below.  "Null denominator" is found one
 * way everywhere: an entry whose nodes are equal notes it as it is
 * evaluated, and the step ends the call.
 */
#ifndef SELVANE_SCHURCSTEPS_H
#define SELVANE_SCHURCSTEPS_H

#include "steps/generators.h"

#include <cstdint>

/* The working state of one mode-0 call. */
struct schurcstate {
    generators c;
    int32_t n1, n2;
    int32_t ncols;       // 2*n1+n2: columns of M
    int32_t pivot;       // nonzero: interchange rows
    double eps;          // the machine epsilon, for the small-pivot test
    int32_t *perm;       // n1+n2: the entry number of the row at each top and middle position
    carray pcol;         // n1+2*n2: pivot column by position, then the column multipliers
    carray prow;         // 2*n1+n2: pivot row by column, as built
    carray diagtrack;    // n2
    carray outtrack;     // n2
    int32_t *outcol;     // n2
    bool nullseen;       // an entry met equal nodes: the call ends in "Null denominator"
};

/* How a call ended. */
enum class schurcend { normal, stopped, nulldenominator };

/* The reference: every step on the calling thread, one row or column at a time. */
schurcend schurcref(schurcstate &s);

/* C(i,j), noting equal nodes for the error that ends the call. */
inline cval entry(schurcstate &s, int32_t i, int32_t j) { return cauchyentry(s.c, i, j, s.nullseen); }

inline bool hasright(const schurcstate &s) { return s.n1 > 0; }

/* The right column whose entry outtrack[k] carries. */
inline int32_t rightcol(const schurcstate &s, int32_t k) { return s.n1 + s.n2 + s.outcol[k]; }

/* ------------------------------------------------------------------ */
/* Which rows a step touches                                          */

inline bool leading(const schurcstate &s, int32_t z) { return z < s.n1; }

/* The rows that step z updates: the middle rows (leading), or the rows below z up to the joining bottom row. */
inline int32_t firstrow(const schurcstate &s, int32_t z) { return leading(s, z) ? s.n1 : z + 1; }
inline int32_t lastrow(const schurcstate &s, int32_t z) { return leading(s, z) ? s.n1 + s.n2 - 1 : s.n2 + z; }

/* Whether step z searches for its pivot: every leading step, and a trailing step with a middle row below z. */
inline bool searches(const schurcstate &s, int32_t z) { return leading(s, z) || z + 1 < s.n1 + s.n2; }

/* The first pivot candidate of step z below position z; candidates run up to the last middle row. */
inline int32_t firstcandidate(const schurcstate &s, int32_t z) { return leading(s, z) ? s.n1 : z + 1; }

/* The entry of the pivot column at position z before any interchange: top row z's unit, or the carried diagonal. */
inline cval pivotentry(const schurcstate &s, int32_t z)
{
    return leading(s, z) ? cval{1.0, 0.0} : at(s.diagtrack, z - s.n1);
}

/* ------------------------------------------------------------------ */
/* The pivot                                                          */

/* The first strictly largest magnitude of a range of the pivot column, and where it is. */
struct candidate {
    double mag;   // -Inf when the range offers none
    int32_t idx;  // -1 for none
};

inline candidate nocandidate() { return {-__builtin_inf(), -1}; }

/* Strictly larger only: the earlier position wins ties, and a NaN magnitude never wins. */
inline void consider(candidate &best, double mag, int32_t idx)
{
    if (mag > best.mag) best = {mag, idx};
}

/* The best candidate of pcol[first..last]. */
inline candidate rangecandidate(const carray pcol, int32_t first, int32_t last)
{
    candidate best = nocandidate();
    for (int32_t i = first; i <= last; ++i) consider(best, cabs1(at(pcol, i)), i);
    return best;
}

/*
 * The pivot position of step z, from the candidates of consecutive ranges
 * below z, in order: the row at z unless pivoting is on and a candidate is
 * strictly larger in cabs1 than pcol[z].
 */
inline int32_t choosepivot(const schurcstate &s, int32_t z, const candidate *ranges, int32_t nranges)
{
    if (s.pivot == 0 || !searches(s, z)) return z;
    candidate best = {cabs1(at(s.pcol, z)), z};
    for (int32_t u = 0; u < nranges; ++u) consider(best, ranges[u].mag, ranges[u].idx);
    return best.idx;
}

/*
 * The small-pivot test of a trailing step: true when the magnitude of p is
 * below eps times the largest pivot magnitude of the phase, p included.
 * A NaN magnitude never stops and leaves maxpiv as it is.
 */
inline bool smallpivot(cval p, double eps, double &maxpiv)
{
    const double a = cabs1(p);
    if (a > maxpiv) maxpiv = a;
    return maxpiv * eps > a;
}

/* ------------------------------------------------------------------ */
/* The pivot row                                                      */

/* The one column of a pivot row whose entry is carried, not evaluated (ncols: none), and that entry. */
struct carriedentry {
    int32_t q;
    cval v;
};

/* What the row at middle position pos carries: its diagonal if it never moved, else its right-column entry. */
inline carriedentry carried(const schurcstate &s, int32_t pos)
{
    const int32_t k = pos - s.n1;
    if (s.perm[pos] == pos) return {pos, at(s.diagtrack, k)};
    if (hasright(s)) return {rightcol(s, k), at(s.outtrack, k)};
    return {s.ncols, {0.0, 0.0}};
}

/* The pivot row for column z from the row at middle position pos >= z: prow[z..ncols-1]. */
inline void pivotrow(schurcstate &s, int32_t pos, int32_t z)
{
    const carriedentry e = carried(s, pos);
    if (e.q < s.ncols) put(s.prow, e.q, e.v);
    for (int32_t j = z; j < e.q; ++j) put(s.prow, j, entry(s, pos, j));
    for (int32_t j = e.q + 1; j < s.ncols; ++j) put(s.prow, j, entry(s, pos, j));
}

/* Whether column j of the unit pivot row of top row m is zero: every column but the centre ones. */
inline bool unitzero(const schurcstate &s, int32_t j) { return j < s.n1 || j >= s.n1 + s.n2; }

/* The unit pivot row of top row m: 1 in column m, generator entries in the centre, zero elsewhere. */
inline void unitrow(schurcstate &s, int32_t m)
{
    put(s.prow, m, {1.0, 0.0});
    for (int32_t j = m + 1; j < s.ncols; ++j) put(s.prow, j, unitzero(s, j) ? cval{0.0, 0.0} : entry(s, m, j));
}

/* ------------------------------------------------------------------ */
/* Interchanges                                                       */

/*
 * The carried entries that the row at z takes along to middle position f:
 * a top row its zero in right column n1+n2+z, a middle row whatever it
 * carried.  Its diagonal at f is evaluated, entry(z, f), by the caller.
 */
inline void movecarried(schurcstate &s, int32_t z, int32_t f)
{
    const int32_t k = f - s.n1;
    if (leading(s, z)) {
        put(s.outtrack, k, {0.0, 0.0});
        s.outcol[k] = z;
    } else {
        put(s.outtrack, k, at(s.outtrack, z - s.n1));
        s.outcol[k] = s.outcol[z - s.n1];
    }
}

/* Positions a and b exchange their rows: node, generators, pivot entry and number. */
inline void exchange(schurcstate &s, int32_t a, int32_t b)
{
    swap(s.pcol, a, b);
    swap(s.c.x, a, b);
    for (int32_t t = 0; t < s.c.r; ++t) swap(s.c.G, a + t * s.c.ldG, b + t * s.c.ldG);
    int32_t p = s.perm[a];
    s.perm[a] = s.perm[b];
    s.perm[b] = p;
}

/* ------------------------------------------------------------------ */
/* Updates of one row or column                                       */

/* The carried entries of middle position k after a step with multiplier l and pivot row prow. */
inline void updatecarried(schurcstate &s, int32_t k, cval l)
{
    sub(s.diagtrack, k, cmul(l, at(s.prow, s.n1 + k)));
    if (hasright(s)) sub(s.outtrack, k, cmul(l, at(s.prow, rightcol(s, k))));
}

/* Column j with pivot row entry e: B(j,:) -= conj(e/p)*B(z,:) over all rB columns. */
inline void updatecolumn(const schurcstate &s, int32_t z, int32_t j, cval e, cval p, double w)
{
    columnupdate(s.c, z, j, e, p, w);
}

#endif
