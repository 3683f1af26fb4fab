/*
 * solvesteps.h -- the solver: z = C\b for an n x n Cauchy-like C, by a
 * bordered elimination whose every entry of C comes from the generators.
 *
 * The working matrix M has 2n rows and n+k columns:
 *
 *                      columns of C (nodes y, B)    right-hand sides (node eta)
 *     rows of C (x, G)       C                            b
 *     rows of -I (y, 0)     -I                            0
 *
 * Eliminating the leading n x n block C, with partial pivoting among C's
 * rows, leaves the Schur complement 0 - (-I)*C^-1*b = C^-1*b in the -I
 * rows and the right-hand columns: the solution, read from the generators.
 *
 * Displacement.  With row nodes x (rows of C) and y (rows of -I), column
 * nodes y (columns of C) and eta (right-hand columns),
 * diag(row nodes)*M - M*diag(column nodes) = Gw*Bw' on R = r+k generator
 * columns:
 *     Gw(i,:) = [G(i,:), (x_i - eta)*b(i,:)]   rows of C,
 *     Gw(n+j,:) = 0                            rows of -I,
 *     Bw(j,:) = [B(j,:), 0]                    columns of C,
 *     Bw(n+l,:) = [0, e_l]                     right-hand column l.
 * Every entry of M that the elimination needs comes from these, except the
 * unit entries of the -I rows, whose nodes coincide: row n+j is untouched
 * until step j (its entries left of column j are zero), joins the
 * elimination there with its entry -1 written straight into the pivot
 * column, and from then on is evaluated from its generators like any other
 * row.  It is never a pivot candidate.  eta lies apart from every x and y,
 * so the right-hand entries never meet equal nodes.
 *
 * Step m eliminates column m: the pivot column (rows m..n+m-1 from the
 * generators, -1 for row n+m), the pivot (the first strictly largest
 * |re|+|im| among C's rows m..n-1), the interchange of rows m and f, the
 * pivot row (columns m+1..n+k-1 from the generators), then the updates
 *     Gw(i,:) -= (M(i,m)/p) * Gw(m,:)          rows i = m+1..n+m,
 *     Bw(j,:) -= conj(M(m,j)/p) * Bw(m,:)      columns j = m+1..n+k-1.
 * A pivot that is exactly zero ends the elimination: C is singular.
 * Columns never move, so the solution comes out in the order of y.
 *
 * Each step as mode 0's (steps/schurcsteps.h): its decisions, then one
 * pass over the rows and columns in play, whose parts are independent.
 * The decisions choose the pivot from the candidates that the last pass
 * found, make the interchange, test the pivot, and update column m+1
 * themselves, so that the pass's rows can evaluate the pivot column of
 * step m+1 as they go: they are mode 0's row routine for rows with nothing
 * carried, and its column routine.  The reference (solve.cpp) runs each
 * pass as one part with the scalar routines; the fast schedule
 * (sharing/solvefast.cpp) cuts it into parts for a team.
 */
#ifndef SELVANE_SOLVESTEPS_H
#define SELVANE_SOLVESTEPS_H

#include "steps/generators.h"
#include "steps/pivots.h"
#include "steps/rangework.h"

#include <cstdint>

/* The working state of one solve. */
struct solvestate {
    generators c;   // x: 2n row nodes, y: n+k column nodes, G: 2n x R, B: (n+k) x R
    int32_t n, k;
    int32_t ncols;  // n+k: columns of M
    carray pcol;    // 2n: the pivot column by row position, then the multipliers
    carray prow;    // n+k: the pivot row by column
};

/* What the passes keep besides the working state. */
struct solvebuffers {
    carray bnext;   // R: B row m+1 as step m leaves it
    carray gz, bz;  // R each: G row m and B row m, the pivot row's and column's generators
};

/* How a solve ended. */
enum class solveend { normal, singular, nulldenominator };

/* The decisions of step m. */
struct solvestep {
    int32_t z;     // the step m (-1: the set-up pass)
    cval p;        // the pivot
    double w;      // pivrecip(p)
    solveend end;
};

/* An input array in split storage, read only; an absent imaginary part is zero. */
struct cinput {
    const double *re, *im;
};

inline cval at(cinput a, int32_t i) { return {a.re[i], a.im ? a.im[i] : 0.0}; }

/* The nodes and generators of C and the right-hand sides, as the caller gives them. */
struct solveinput {
    cinput x, y, G, B, b;
    int32_t ldG, ldB, r;  // b and z have leading dimension n
};

/* The node of the right-hand columns: twice the largest |re|+|im| of the nodes, at least 2. */
inline double rhsnode(const solveinput &in, int32_t n)
{
    double most = 1.0;
    for (int32_t i = 0; i < n; ++i) {
        const double a = cabs1(at(in.x, i)), b = cabs1(at(in.y, i));
        if (a > most) most = a;
        if (b > most) most = b;
    }
    return 2.0 * most;
}

/*
 * The working nodes and generators of M from the input (see above), into
 * s.c, every entry of them written: s.k right-hand sides, on s.c.r = r+k
 * generator columns.
 */
void solvesetup(solvestate &s, const solveinput &in, double eta);

/* The groups of step m's pass: C's columns and rows below m; the right-hand columns; the -I rows that have joined. */
inline passgroups solvegroups(int32_t n, int32_t k, int32_t m) { return {{m + 1, n}, {n, n + k}, {n, n + m + 1}}; }

/* The step record before the set-up pass. */
solvestep startsolve();

/* The set-up pass: the rows of C, whose entries in column 0 make the first pivot column. */
passgroups setupgroups(const solvestate &s);

/* Rows mid of the set-up pass, their candidate in best; true when an entry met equal nodes. */
bool setuppart(solvestate &s, range mid, candidate &best);

/*
 * The decisions of the step after st into st, from the candidates for its
 * pivot that the last pass found (in order): the pivot and interchange,
 * the zero test, the pivot row's generators and column m+1.  True with the
 * groups of its pass in `pass` (C's columns and rows below m, the
 * right-hand columns, the -I rows in play); false when the solve ends
 * here, st.end saying how (normal once every step is done).
 */
bool decide(solvestate &s, solvestep &st, const solvebuffers &b, const candidate *cands, int32_t ncands,
                 passgroups &pass);

/* Part of step st's pass with the routines of k, its candidate in best; true when an entry met equal nodes. */
bool steppart(solvestate &s, const solvestep &st, const solvebuffers &b, const kernelset &k, passgroups part,
               candidate &best);

/* The solution z(j,l) = M(n+j, n+l) after the last step, for j = 0..n-1; true when an entry met equal nodes. */
bool solution(const solvestate &s, carray z, int32_t ldz);

/* The reference: every pass as one part on the calling thread, one row or column at a time. */
solveend solveref(solvestate &s, const solvebuffers &b, solvestep &st);

#endif
