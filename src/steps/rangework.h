/*
 * rangework.h -- a step's work on a range of rows or columns: the routines
 * that every elimination is made of, and the table through which it calls
 * them.
 *
 * Each routine does to every row or column of its range exactly the
 * operations of the algorithm, in their order; the rows (columns) of one
 * range are independent, so the order in which they are done is free.
 * They are written once, as templates over the lane type (ranges.h), and
 * compiled into one table per lane type: the scalar table (scalar.cpp),
 * one value at a time, is the reference; the vector tables
 * (kernels/kernels_sse2.cpp, kernels_avx2.cpp, kernels_avx512.cpp) do the
 * same on 2, 4 or 8 rows or columns at once.  A routine knows nothing
 * of threads or of the host: it reports a zero denominator by its result,
 * and the caller ends the call.
 */
#ifndef SELVANE_RANGEWORK_H
#define SELVANE_RANGEWORK_H

#include "steps/generators.h"
#include "steps/pivots.h"
#include "steps/range.h"

#include <cstdint>

/*
 * The rows and columns of one step's pass, in three groups, each a run of
 * positions: the middle positions, whose column and row both take part
 * (in mode 0 its centre columns and middle rows, in the solver C's columns
 * and rows); the side columns (mode 0's left and right columns, counted as
 * the left ones and then the right ones; the solver's right-hand columns);
 * the bottom rows (mode 0's, the solver's -I rows).
 */
struct passgroups {
    range mid, sides, bottom;
};

/*
 * The columns of a step with pivot p in column pos: for each column j, the
 * pivot row's entry e = C(pos, j) from its generators (or an entry given,
 * where the step carries it or the unit pivot row of a leading step is
 * zero), stored in prow[j - prowfrom], then the column's update
 * B(j,:) -= conj(e/p)*B(pos,:) over all rB columns.
 */
struct columnpass {
    const generators *c;
    int32_t pos;        // the step's position, the pivot's row and column: x[pos] is the pivot row's node
    carray gpiv, bpiv;  // G row pos (r values) and B row pos (rB values), copied out contiguously
    cval p;             // the pivot
    double w;           // pivrecip(p)
    carray prow;        // where the entries go
    int32_t prowfrom;   // the column that prow[0] stands for
};

/*
 * The rows of a step: for each row i, the multiplier l = pcol[i]/p; for a
 * row with carried entries (mode 0's middle rows, position k = i - n1)
 * first, where it still owes it, the update of outtrack of the last step,
 * outtrack[k] -= lprev[k]*rightprev[outcol[k]], then diagtrack[k] -=
 * l*prow[i], and l kept in lcur[k] for the update this step owes; then
 * G(i,:) -= l*G(pos,:); then, when a next step follows, the row's entry in
 * column pos+1 from B row pos+1 as this step leaves it (bnext), stored in
 * pcol[i] (else l is), the candidates' magnitudes weighed for the next
 * pivot.
 */
struct rowpass {
    const generators *c;
    int32_t pos;  // the step's position, as in columnpass
    carray gpiv;  // G row pos, copied out contiguously
    cval p;
    double w;
    carray pcol;
    carray bnext;  // B row pos+1 as this step leaves it, first r columns, contiguous
    bool search;   // the next step searches for its pivot among the candidate rows
    // Mode 0's carried entries (unused by the other rows).
    int32_t n1;
    carray prow, diagtrack, outtrack;
    const int32_t *outcol;
    carray lprev, lcur;  // multipliers by middle position, of the last step and of this one
    carray rightprev;    // the last step's pivot row in the right columns, from column n1+n2
};

/* What the rows of a row range are. */
enum class rowkind {
    carried,    // mode 0's middle rows: carried entries, pivot candidates
    candidate,  // the solver's rows of C: pivot candidates, nothing carried
    plain,      // bottom rows and the solver's -I rows: neither
};

/* Mode 1: the rows of G (rows) or of B (columns) that a range holds. */
enum class mvside { rows, columns };

/*
 * One pass of the reflections that make a solve's row generators
 * orthonormal (solver/solvesteps.h): over rows lo..n-1 of one column w,
 * lo = j when j >= 0 (else 0), each row i in ascending order:
 *     val = src given ? src[i] : w[i];
 *     j >= 0: val = minus(val, cmul(i == j ? v0 : v[i], f));
 *     src given or j >= 0: w[i] = val;
 *     c given and i >= cfrom: sums[i%8] += re, sums[8 + i%8] += im of cmulconj(c[i], val);
 *     sqfrom >= 0 and i >= sqfrom: sums[16 + i%8] += val.re*val.re + val.im*val.im;
 * (each partial sum p becomes p + term).  The partial sums by i mod 8 make
 * the sums the same on every lane count.
 */
struct reflectpass {
    carray w, src;  // src.re null: w is read in place
    carray v;       // the reflection (rows j+1..), with v0 in row j
    cval v0, f;
    int32_t j;  // the update's first row; -1: no update
    carray c;   // c.re null: no products
    int32_t cfrom, sqfrom, n;
    double *sums;  // 24 partial sums, added to
};

/*
 * Rows lo..hi-1 of a triangular product on R columns at base[i + t*ld]:
 * solve (the row by the upper triangular F from the right: for t = 0..R-1,
 * s = row(t) - sum over u < t in order of cmul(row(u), F(u,t)), row(t) =
 * cquot(s, F(t,t), d[t])), or else times F' (for t = 0..R-1,
 * s = cmulconj(F(t,t), row(t)) + sum over u > t in order of
 * cmulconj(F(t,u), row(u)), row(t) = s).  F(t,u) at t + u*R.
 */
struct trianglepass {
    carray base;
    int32_t ld, R;
    carray F;
    const double *d;
    bool solve;
};

/*
 * The Gram matrix of n rows of R columns at base[i + t*ld]: for each pair
 * t <= u (pair p counted as (0,0), (0,1), .., (0,R-1), (1,1), ..), over
 * rows i = 0..n-1 in ascending order, the parts of cmulconj(row(t),
 * row(u)) added to partial sums sums[16p + i%8] (real) and
 * sums[16p + 8 + i%8] (imaginary), from +0.
 */
struct grampass {
    carray base;
    int32_t ld, R, n;
    double *sums;
};

struct kernelset {
    /* Columns lo..hi-1 of a column pass, their entries given when given is not null; true if an entry met equal nodes. */
    bool (*columns)(const columnpass &a, int32_t lo, int32_t hi, const cval *given);
    /*
     * Rows lo..hi-1 of a row pass, all of one kind; owed: apply the outtrack
     * update the last step owes them (rows with carried entries only); next:
     * evaluate their entries in column pos+1.  best takes the candidate rows' best for the next pivot;
     * true if an entry met equal nodes.
     */
    bool (*rows)(const rowpass &a, int32_t lo, int32_t hi, rowkind kind, bool owed, bool next, candidate &best);
    /*
     * Mode 1: steps 0..nsteps-1 for rows (or columns) lo..hi-1: the entry of
     * each with row (column) i of the -I block, then G(k,:) += C(k,i)*G(i,:)
     * (or B(l,:) += conj(C(i,l))*B(i,:)).  True if an entry met equal nodes.
     */
    bool (*mvrange)(const generators &c, int32_t nsteps, int32_t lo, int32_t hi, mvside side);
    /* The solver's orthonormal row generators: a pass of the reflections, and rows of a triangular product. */
    void (*reflect)(const reflectpass &a);
    void (*triangle)(const trianglepass &a, int32_t lo, int32_t hi);
    void (*gram)(const grampass &a);
};

/* The reference: one row or column at a time. */
extern const kernelset scalarkernels;

#endif
