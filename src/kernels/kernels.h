/*
 * kernels.h -- the range kernels: one step's work (or, in mode 1, all the
 * steps' work) on a range of rows or columns, on lanes of 2 or 4 doubles.
 *
 * Each kernel does to every row or column of its range exactly what the
 * reference does to it, operation by operation in the same order; rows and
 * columns are independent within a pass, so the order in which they are
 * done is free.  A kernel knows nothing of threads or of the host: it
 * reports a zero denominator by its result, and the schedule ends the call.
 * The kernels are compiled once per instruction set (kernels_sse2.cpp,
 * kernels_avx2.cpp) from the templates of rangekernels.h; kernelsfor picks
 * a set at run time.
 */
#ifndef SELVANE_KERNELS_H
#define SELVANE_KERNELS_H

#include "steps/generators.h"
#include "steps/schurcsteps.h"

#include <cstdint>

/* The arithmetic kernels: the reference's plain loops, or the vector sets. */
enum class kernel { scalar, sse2, avx2 };

/*
 * Mode 0, the pivot row of step z and the update of B: for each column j,
 * the entry e = C(z, j) (zero where the unit pivot row is zero), stored in
 * prow[j - prowfrom], then B(j,:) -= conj(e/p)*B(z,:) over all rB columns.
 */
struct columnpass {
    const generators *c;
    int32_t z;          // the pivot position: x[z] is the pivot row's node
    carray gz, bz;      // G row z (r values) and B row z (rB values), copied out contiguously
    cval p;             // the pivot
    double w;           // pivrecip(p)
    carray prow;        // where the entries go
    int32_t prowfrom;   // the column that prow[0] stands for
};

/*
 * Mode 0, the rows of step z: for each row i, the multiplier l = pcol[i]/p;
 * for a middle row (position k = i - n1) first the update of outtrack that
 * the last step still owes, outtrack[k] -= lprev[k]*rightprev[outcol[k]],
 * then diagtrack[k] -= l*prow[i], and l kept in lcur[k] for the update this
 * step owes; G(i,:) -= l*G(z,:); then, when a next step follows, the row's
 * entry in column z+1 from B row z+1 as this step leaves it (bnext), stored
 * in pcol[i] (else l is), with the middle rows' magnitudes weighed for the
 * next pivot.
 */
struct rowpass {
    const generators *c;
    int32_t n1;
    int32_t z;
    carray gz;  // G row z, copied out contiguously
    cval p;
    double w;
    carray pcol, prow, diagtrack, outtrack;
    const int32_t *outcol;
    carray lprev, lcur;  // multipliers by middle position, of the last step and of this one
    carray rightprev;    // the last step's pivot row in the right columns, from column n1+n2
    carray bnext;        // B row z+1 as this step leaves it, first r columns, contiguous
    bool hasright;
    bool search;         // the next step searches for its pivot
};

/* Mode 1: the rows of G (rows) or of B (columns) that a range holds. */
enum class mvside { rows, columns };

struct kernelset {
    /* Columns lo..hi-1 of a column pass (zeroentries: the unit pivot row's zeros); true if an entry met equal nodes. */
    bool (*columns)(const columnpass &a, int32_t lo, int32_t hi, bool zeroentries);
    /*
     * Rows lo..hi-1 of a row pass, all middle rows or all bottom rows; owed:
     * apply the outtrack update the last step owes them; next: evaluate
     * their entries in column z+1.  best takes the middle rows' candidate;
     * true if an entry met equal nodes.
     */
    bool (*rows)(const rowpass &a, int32_t lo, int32_t hi, bool middle, bool owed, bool next, candidate &best);
    /*
     * Mode 1: steps 0..nsteps-1 for rows (or columns) lo..hi-1: the entry of
     * each with row (column) i of the -I block, then G(k,:) += C(k,i)*G(i,:)
     * (or B(l,:) += conj(C(i,l))*B(i,:)).  True if an entry met equal nodes.
     */
    bool (*mvrange)(const generators &c, int32_t nsteps, int32_t lo, int32_t hi, mvside side);
};

extern const kernelset sse2kernels;
extern const kernelset avx2kernels;

#endif
