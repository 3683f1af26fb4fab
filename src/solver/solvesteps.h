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
 * Two things keep the elimination accurate where the generators alone
 * would not: the row generators are made orthonormal every few steps, and
 * the entries of the -I rows whose nodes lie close to a column's node are
 * carried as values.  Both run in the decisions (below), on the thread
 * that makes them, in the fixed order written here, so that every kernel
 * and thread count gives the same bits.
 *
 * Orthonormal row generators.  At the decisions of every step m that is a
 * multiple of `every` (m = 0 included), when R <= n, before anything else
 * of that step: the N = n rows of G in play, C's rows m..n-1 and the -I
 * rows that have joined, n..n+m-1 (one run of positions, m..n+m-1), are
 * stacked as S (N x R, local row i = position m+i) and factored S = Q*R_;
 * G <- Q = S/R_, solved row by row, and the columns of M still to come,
 * m..n+k-1 (C's and the right-hand sides), take the factor: B <- B*R_'.
 * G*B' does not change, to rounding in each row's own size, whatever R_
 * is (which is why Q comes from a row-wise solve and not from reflections:
 * rows much smaller than the rest, as the elimination leaves them, keep
 * their digits).  The -I rows that have not joined have zero generators
 * and stay out.  Every operation rounded on its own (cmul, cmulconj,
 * cquot, minus, plus, pivrecip of generators.h; sum8 below):
 *   1. The Gram matrix by blocks of the rows of S: 256 rows each (the last
 *      one shorter), or one block of all N when R > 16.  Block b's partial
 *      sums P_b(t,u)[q], t <= u, q = 0..7, are those of sum8 over its rows
 *      of cmulconj(S(i,t), S(i,u)) (i counted from position m, so q = i mod
 *      8), each from +0; then, part by part, the total partial sum is
 *      +0 + P_0 + P_1 + ... in block order, and g(t,u) its tree as in sum8.
 *      If some g(t,t).re is not within 2^-600..2^600 (a zero, tiny or huge
 *      column, or Inf or NaN), nothing happens.
 *   2. Its Cholesky factor: for t = 0..R-1, d = g(t,t).re, then
 *      d = d - (f.re*f.re + f.im*f.im) for f = R_(u,t), u = 0..t-1; d > 0
 *      or this step fails; R_(t,t) = {sqrt(d), 0}; for l = t+1..R-1,
 *      s = g(t,l), s = minus(s, cmulconj(R_(u,t), R_(u,l))) for u = 0..t-1,
 *      R_(t,l) = {s.re/sqrt(d), s.im/sqrt(d)}.  It fails too unless the
 *      least R_(t,t) is at least 2^-20 times the largest.
 *   3. Only if it failed, R_ from Householder reflections of a copy W of
 *      S (H1-H3); if they fail too, nothing happens.
 *   4. d_t = pivrecip(R_(t,t)).  For each row i of S, for t = 0..R-1 in
 *      order: s = S(i,t); s = minus(s, cmul(G(i,u), R_(u,t))) for
 *      u = 0..t-1 (G(i,u) the new values); G(i,t) = cquot(s, R_(t,t), d_t).
 *   5. For every row q = m..n+k-1 of B, for t = 0..R-1 in order (in place:
 *      column t reads columns t.. only): s = cmulconj(R_(t,t), B(q,t)),
 *      then s = plus(s, cmulconj(R_(t,u), B(q,u))) for u = t+1..R-1;
 *      B(q,t) = s.
 * The reflections, with sigma(l) and ss as the sums of the passes below:
 *   H1. W = S; ss = sum8 over i = 0..N-1 of (re*re + im*im) of W(i,0);
 *       sigma(l) = sum8 over i = 1..N-1 of cmulconj(W(i,0), W(i,l)), l >= 1.
 *   H2. For j = 0..R-1: ss not within 2^-600..2^600: fail.  nx = sqrt(ss);
 *       x0 = W(j,j), a0 = sqrt(x0.re*x0.re + x0.im*x0.im);
 *       ph = a0 == 0 ? 1 : {x0.re/a0, x0.im/a0};
 *       R_(j,j) = {-(ph.re*nx), -(ph.im*nx)};
 *       v0 = {x0.re + ph.re*nx, x0.im + ph.im*nx}, v_i = W(i,j) for i > j;
 *       tau = 1/(nx*(nx + a0)); for l > j: h = cmulconj(v0, W(j,l)),
 *       w = {sigma(l).re + h.re, sigma(l).im + h.im}, f_l = {tau*w.re, tau*w.im}.
 *       Then for l = j+1..R-1 in order, a pass over rows i = j..N-1:
 *       W(i,l) = minus(W(i,l), cmul(v_i, f_l)) (v_j = v0), and from the
 *       new values, for l = j+1: ss = sum8 over i = j+1..N-1 of
 *       (re*re + im*im) of W(i,j+1); for l > j+1: sigma(l) = sum8 over
 *       i = j+2..N-1 of cmulconj(W(i,j+1), W(i,l)).  R_(j,l) = W(j,l).
 *   H3. Fail unless the least nx is above 2^-30 times the largest.
 * sum8 of terms a_i, i = lo..hi-1: eight partial sums p_q, q = 0..7, each
 * from +0 adding the a_i with i = q (mod 8) in ascending i (i the local row,
 * counted from position m), then ((p0+p1)+(p2+p3))+((p4+p5)+(p6+p7)); a
 * complex sum takes its real and imaginary parts apart so, the real part
 * of cmulconj(v, s) being v.re*s.re + v.im*s.im and the imaginary part
 * v.re*s.im - v.im*s.re.  The partial sums depend on nothing but the rows:
 * no kernel, team or share.  Every pass runs on the path's kernel (lanes
 * side by side, each with the scalar operations).  For m > 0 the blocks
 * of step 1 are found by a pass of their own before the decisions of step
 * m (each part taking the blocks that start among its rows, where its
 * members have them in cache), for m = 0 in the decisions; the rest of
 * steps 1 to 3 runs in the decisions, on S as the last step's pass left
 * it (before the interchange);
 * steps 4 and 5 are row by row and column by column, and each row and
 * column takes them first thing in step m: the pivot row (after the
 * interchange) and columns m and m+1 in the decisions, every other one in
 * the pass, before its update; a carried entry of a column j > m+1 is
 * evaluated in the decisions with a copy of B row j taken through step 5.
 * The bits are those of the whole rebalancing done before the step.
 *
 * Carried -I entries.  Row n+i of -I has node y_i; its entry in column j
 * is a numerator over y_i - y_j, whose error from the generators grows as
 * the nodes meet.  The pairs i < j with |y_i - y_j| <= thr (|re|+|im|),
 * thr = closeness * (the largest |re|+|im| of y), are carried: at most n
 * of them; when more pairs are that close, thr is halved until at most n
 * remain (the closest ones), 60 times at most, and then the first n found
 * are kept (the sweep's order: y sorted by real part, then position).
 * They are kept sorted by (j, i), each with its value t, 0 at the start
 * (pairs i > j are never needed: row n+i joins after column j is gone).
 * At the decisions of step m, after the joining row's -1:
 *   a. each carried (i, m) puts its value into the pivot column: pcol[n+i] = t;
 *   b. after the pivot, its test and the pivot row's copies, each carried
 *      (i, j) with i <= m < j (in any order: each is on its own):
 *      e = cauchyentry(row m, column j) as they stand,
 *      l = multiplier(pcol[n+i], p, w), t = carriedupdate(t, l, e).
 * These are the operations the generators' rows and columns get, on the
 * entry itself; the entries of (a) replace what the last pass evaluated.
 *
 * Each step as mode 0's (steps/schurcsteps.h), in the step protocol
 * (steps/protocol.h, as solvesteps below): its decisions, then one pass
 * over the rows and columns in play, whose parts are independent.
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
#include "steps/protocol.h"

#include <cstdint>

/* The working state of one solve. */
struct solvestate {
    generators c;  // x: 2n row nodes, y: n+k column nodes, G: 2n x R, B: (n+k) x R
    int32_t n, k;
    int32_t ncols;  // n+k: columns of M
    carray pcol;    // 2n: the pivot column by row position, then the multipliers
    carray prow;    // n+k: the pivot row by column
    // Orthonormal row generators every `every` steps (0: never).
    int32_t every;
    carray rfac;               // R x R: the triangular factor, (t, u) at t + u*R
    double *tau;               // R: 1/|R_(t,t)|^2
    carray work;               // n x R: the copy of the row generators that the factor is found from
    double *gram;              // 16 R(R+1)/2 for each block of rows and once more: the Gram matrix's partial sums
    bool gramdone;             // the blocks were found by a pass of their own
    carray sigma, fvec;        // R each: a reflection's products with the later columns, and its factors
    const kernelset *kernels;  // the path's routines, which the rebalancing's passes run on
    // Carried -I entries, sorted by column then row: (crow[q], ccol[q]) of value cval[q].
    int32_t ncarried, cfirst;  // cfirst: the first whose column is still to come
    int32_t *crow, *ccol;
    int32_t *joins;   // the entries by row, then column
    int32_t *active;  // those whose row has joined (nactive of them), njoined of joins taken
    int32_t njoined, nactive;
    carray cval;
};

/* What the passes keep besides the working state. */
struct solvebuffers {
    carray bnext;       // R: B row m+1 as step m leaves it
    carray gpiv, bpiv;  // R each: G row m and B row m, the pivot row's and column's generators
};

/* How a solve ended. */
enum class solveend { normal, singular, nulldenominator };

/* The decisions of step m. */
struct solvestep {
    int32_t pos;  // m, the step's position: the column it eliminates (-1 until the first decisions)
    cval p;       // the pivot
    double w;     // pivrecip(p)
    solveend end;
    bool pending;     // the rebalancing's transforms are owed by this step's pass to its rows and columns
    bool grams;       // the pass under way finds the Gram matrix's blocks for the rebalancing before step pos+1
    candidate saved;  // the candidates for that step's pivot, joined, while it does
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

/* The steps between orthonormal row generators. */
const int32_t rebalanceevery = 32;

/* The least |R_(j,j)| relative to the largest for which the row generators are divided by R_ from reflections, and from the Cholesky factor. */
const double conditionlimit = 0x1p-30;
const double choleskylimit = 0x1p-20;

/* How close (relative to the largest |re|+|im| of y) a -I row's node and a column's must be for the entry to be carried. */
const double closeness = 1e-2;

/*
 * The carried pairs of y (n nodes): into rows, cols (at most n each; order
 * n integers of scratch), sorted by column then row, as above, and in
 * joins their positions by row then column; returns their count.
 */
int32_t closepairs(cinput y, int32_t n, double thr, int32_t *order, int32_t *rows, int32_t *cols, int32_t *joins);

/* The row generators in play made orthonormal before step m (above); the decisions call it every `every` steps. */
void rebalance(solvestate &s, int32_t m);

/* The groups of step m's pass: C's columns and rows below m; the right-hand columns; the -I rows that have joined. */
inline passgroups solvegroups(int32_t n, int32_t k, int32_t m) { return {{m + 1, n}, {n, n + k}, {n, n + m + 1}}; }

/* The step record before the set-up pass. */
solvestep startsolve();

/* The solver's elimination in the step protocol (steps/protocol.h). */
struct solvesteps {
    using state = solvestate;
    using step = solvestep;
    using buffers = solvebuffers;

    /* The set-up pass: the rows of C, whose entries in column 0 make the first pivot column. */
    static passgroups setupgroups(const state &s);

    /* Rows mid of the set-up pass, their candidate in best; true when an entry met equal nodes. */
    static bool setuppart(state &s, range mid, candidate &best);

    /*
     * The decisions of the step after st into st, from the candidates for
     * its pivot that the last pass found (in order): the pivot and
     * interchange, the zero test, the pivot row's generators and column
     * m+1.  True with the groups of its pass in `pass` (C's columns and
     * rows below m, the right-hand columns, the -I rows in play); false
     * when the solve ends here, st.end saying how (normal once every step
     * is done).  Before a step that rebalances, the pass it gives first is
     * the Gram pass (st.grams), and the step's own decisions follow it.
     */
    static bool decide(state &s, step &st, const buffers &b, const candidate *cands, int32_t ncands, passgroups &pass);

    /* Part of step st's pass with the routines of k, its candidate in best; true when an entry met equal nodes. */
    static bool steppart(state &s, const step &st, const buffers &b, const kernelset &k, passgroups part,
                         candidate &best);
};

static_assert(keepsstepprotocol<solvesteps>());

/* The solution z(j,l) = M(n+j, n+l) after the last step, for j = 0..n-1; true when an entry met equal nodes. */
bool solution(const solvestate &s, carray z, int32_t ldz);

/* The reference: every pass as one part on the calling thread, one row or column at a time. */
solveend solveref(solvestate &s, const solvebuffers &b, solvestep &st);

#endif
