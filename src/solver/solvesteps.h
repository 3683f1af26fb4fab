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
 * The reference (solve.cpp) and the fast schedule (solvefast.cpp) share
 * the decisions below and the row and column updates of steps/; they
 * differ only in how the work of a step is shared out.
 */
#ifndef SELVANE_SOLVESTEPS_H
#define SELVANE_SOLVESTEPS_H

#include "steps/generators.h"
#include "steps/schurcsteps.h"

#include <cstdint>

/* The working state of one solve. */
struct solvestate {
    generators c;   // x: 2n row nodes, y: n+k column nodes, G: 2n x R, B: (n+k) x R
    int32_t n, k;
    int32_t ncols;  // n+k: columns of M
    carray pcol;    // 2n: the pivot column by row position, then the multipliers
    carray prow;    // n+k: the pivot row by column
    bool nullseen;  // an entry met equal nodes: the solve ends in "Null denominator"
    int32_t zerostep;  // the step whose pivot was exactly zero (singular), else -1
};

/* How a solve ended. */
enum class solveend { normal, singular, nulldenominator };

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
 * The working generators of M from the input (see above), into s.c, whose
 * arrays the caller has taken zero-filled.
 */
void solvesetup(solvestate &s, const solveinput &in, double eta);

/* C(i,j) of the working matrix, noting equal nodes. */
inline cval entry(solvestate &s, int32_t i, int32_t j) { return cauchyentry(s.c, i, j, s.nullseen); }

/* The rows that step m updates: C's rows below m, and the -I rows up to the one that joins at m. */
inline int32_t firstrow(const solvestate &, int32_t m) { return m + 1; }
inline int32_t lastrow(const solvestate &s, int32_t m) { return s.n + m; }

/* The entry of the -I row that joins at step m in column m. */
inline cval joiningentry() { return {-1.0, 0.0}; }

/*
 * The pivot position of step m from the candidates of consecutive ranges of
 * C's rows below m, in order: the row at m unless one is strictly larger.
 */
inline int32_t choosepivot(const solvestate &s, int32_t m, const candidate *ranges, int32_t nranges)
{
    candidate best = {cabs1(at(s.pcol, m)), m};
    for (int32_t u = 0; u < nranges; ++u) consider(best, ranges[u].mag, ranges[u].idx);
    return best.idx;
}

/* Positions a and b exchange their rows: node, generators and pivot column entry. */
inline void exchange(solvestate &s, int32_t a, int32_t b)
{
    swap(s.pcol, a, b);
    swap(s.c.x, a, b);
    for (int32_t t = 0; t < s.c.r; ++t) swap(s.c.G, a + t * s.c.ldG, b + t * s.c.ldG);
}

/* The solve's end at a pivot: C is singular when it is exactly zero. */
inline bool zeropivot(cval p) { return iszero(p); }

/* The solution z(j,l) = M(n+j, n+l) after the last step, for j = lo..hi-1. */
inline void solution(solvestate &s, int32_t lo, int32_t hi, carray z, int32_t ldz)
{
    for (int32_t l = 0; l < s.k; ++l)
        for (int32_t j = lo; j < hi; ++j) put(z, j + l * ldz, entry(s, s.n + j, s.n + l));
}

/* The reference: every step on the calling thread, one row or column at a time. */
solveend solveref(solvestate &s);

#endif
