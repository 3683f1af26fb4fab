/*
 * schurcsteps.h -- mode 0: the working matrix, its working state, and each
 * elimination step, written once.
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
 * Step pos eliminates column pos.  The leading steps (pos < n1) take pivot
 * 1 from top row pos or, with pivoting, a larger middle entry, whose row
 * then swaps places with the top row.  The trailing steps (pos = n1+m) take
 * their pivots from the middle rows, and bottom row n1+n2+m joins the
 * elimination at that step.  Every step updates the generators of the rows and columns that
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
 * A step in three parts, the operations of the step protocol (protocol.h)
 * as schurcsteps below.  First its decisions (decide): the pivot, from
 * the candidates that the last step's rows found; the interchange, made at
 * once; the carried entry of the pivot row; the small-pivot test.  Then
 * its work, a pass over every row and column in play, each independent of
 * the others (steppart on any cut of the pass into parts):
 *   columns  the pivot row's entries from the row now at pos, each column's
 *            B row updated as soon as its entry is known (on an
 *            interchange, first the diagonal of the row moved to f, from B
 *            row f before its update);
 *   rows     the multipliers, carried entries and G rows, each row
 *            followed at once by its entry in column pos+1 (from B row pos+1 as
 *            this step leaves it, made by the decisions): the pivot column
 *            of step pos+1, with the middle rows' candidates for its pivot.
 * A middle row's carried diagonal needs the pivot row's entry in its own
 * centre column, which its own part has just made.  Its carried right
 * column entry needs the pivot row's entry in a right column, which another
 * part may make in the same pass: so that update is owed, and made in the
 * next pass (from the multiplier and the right-column entries of this
 * step, kept by parity of the step), or by the decisions where they read
 * the entry.  Each element gets the operations of the algorithm in their
 * order; only the order of independent rows and columns is free.  A set-up
 * pass before step 0 evaluates the carried right-column entries and the
 * pivot column of step 0.
 *
 * The reference (schurc.cpp) runs each pass as one part on the calling
 * thread with the scalar routines; the fast schedule (sharing/schurcfast.cpp)
 * cuts it into parts for a team, with the vector routines.  "Null
 * denominator" is found one way everywhere: an entry whose nodes are equal
 * notes it as it is evaluated, and the call ends after that pass (what the
 * outputs hold then is never handed back).  A small-pivot stop is decided
 * before the step changes anything but the interchange, once the step's
 * pivot row is known to meet no equal nodes.
 */
#ifndef SELVANE_SCHURCSTEPS_H
#define SELVANE_SCHURCSTEPS_H

#include "steps/generators.h"
#include "steps/protocol.h"

#include <cstdint>

/* The working state of one mode-0 call. */
struct schurcstate {
    generators c;
    int32_t n1, n2;
    int32_t ncols;     // 2*n1+n2: columns of M
    int32_t pivot;     // nonzero: interchange rows
    double eps;        // the machine epsilon, for the small-pivot test
    int32_t *perm;     // n1+n2: the entry number of the row at each top and middle position
    carray pcol;       // n1+2*n2: pivot column by position, then the column multipliers
    carray prow;       // 2*n1+n2: pivot row by column, as built (the right columns in right[])
    carray diagtrack;  // n2
    carray outtrack;   // n2
    int32_t *outcol;   // n2
};

/* What the passes keep besides the working state. */
struct schurcbuffers {
    carray multipliers[2];  // n2 each: the multipliers by middle position, by parity of the step
    carray right[2];        // n1 each: the pivot row in the right columns, by parity of the step
    carray bnext;           // r: B row pos+1 as step pos leaves it
    carray gpiv, bpiv;      // r and rB: G row pos and B row pos, the pivot row's and column's generators
};

/* How a call ended. */
enum class schurcend { normal, stopped, nulldenominator };

/* The one column of a pivot row whose entry is carried, not evaluated (ncols: none), and that entry. */
struct carriedentry {
    int32_t q;
    cval v;
};

/* The decisions of step pos, and what its pass needs of them. */
struct schurcstep {
    int32_t pos;         // the step's position: the column it eliminates (-1 until the first decisions)
    cval p;              // the pivot
    double w;            // pivrecip(p)
    bool unit;           // the unit pivot row of top row pos
    int32_t f;           // the position the pivot row came from; f > pos: an interchange
    int32_t fresh;       // the middle position whose row arrived in this step (-1: none): it owes nothing
    carriedentry carry;  // the carried entry of the pivot row
    double maxpiv;       // the largest pivot magnitude of the trailing steps so far
    schurcend end;
};

/* The groups of step pos's pass: the middle positions below pos; the left columns after pos and every right column; the bottom rows in play. */
passgroups schurcgroups(int32_t n1, int32_t n2, int32_t pos);

/* The step record before the set-up pass, and the numbers of the top rows. */
schurcstep startsteps(schurcstate &s);

/* Mode 0's elimination in the step protocol (protocol.h). */
struct schurcsteps {
    using state = schurcstate;
    using step = schurcstep;
    using buffers = schurcbuffers;

    /* The set-up pass: the middle positions. */
    static passgroups setupgroups(const state &s);

    /*
     * Positions mid of the set-up pass: perm, the carried right-column
     * entries and the entries of the pivot column of step 0, its candidate
     * in best.  True when an entry met equal nodes.
     */
    static bool setuppart(state &s, range mid, candidate &best);

    /*
     * The decisions of the step after st into st, from the candidates for
     * its pivot that the last pass found (in order), with the work they
     * take on themselves: the interchange, the diagonal of the row that
     * moves, the pivot row's generators and its entry in column pos+1 with
     * that column's update (for the pivot column of pos+1, which the pass
     * evaluates).  True with the groups of its pass in `pass`; false when
     * the call ends here, st.end saying how (normal once every step is
     * done).
     */
    static bool decide(state &s, step &st, const buffers &b, const candidate *cands, int32_t ncands, passgroups &pass);

    /*
     * Part of step st's pass: the columns of part.mid and part.sides and
     * the rows of part.mid and part.bottom, with the routines of k.  best
     * takes its candidate for the next pivot.  True when an entry met equal
     * nodes.
     */
    static bool steppart(state &s, const step &st, const buffers &b, const kernelset &k, passgroups part,
                         candidate &best);
};

static_assert(keepsstepprotocol<schurcsteps>());

/* The reference: every pass as one part on the calling thread, one row or column at a time. */
schurcend schurcref(schurcstate &s, const schurcbuffers &b);

#endif
