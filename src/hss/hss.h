/*
 * hss.h -- the hierarchical route for the Cauchy-like matrices of Toeplitz
 * systems: one binary tree over the indices 0..n-1, with the index sets of
 * each node as the data that compression, factorisation and solve share.
 *
 * The matrix.  For order n, the row nodes are x(i) = exp(-2 pi i i/n) and
 * the column nodes y(j) = exp(-pi i (2j+1)/n); C(i,j) = (G(i,0) conj(B(j,0))
 * + G(i,1) conj(B(j,1))) / (x(i) - y(j)), that is C = sum over t of
 * diag(G(:,t)) K diag(conj(B(:,t))) with K(i,j) = 1/(x(i) - y(j)), which
 * depends on n alone.
 *
 * The tree.  Node 0 is the root, holding 0..n-1; node v has the children
 * 2v+1 and 2v+2, the two halves of its consecutive range (the first half
 * the smaller when the count is odd).  Every leaf sits at the same depth,
 * the least at which no leaf holds more than the leaf size.  A node's
 * range is an arc of the circle holding both its row and its column nodes.
 *
 * Compression of K (kbasis).  For each node v but the root, interpolative
 * decompositions of K's rows and columns: a row skeleton (some of the
 * candidate rows: the node's own indices at a leaf, the children's
 * skeletons above) and the interpolation P with K(candidates, out) ~
 * P K(skeleton, out) for every column out of the node's range; the same
 * for columns, K(out, candidates) ~ K(out, skeleton) W.  The bases are
 * nested: a parent's candidates are its children's skeletons.  The columns
 * (rows) out of the range are represented by the candidates of the nodes
 * of the same level whose arcs come near, and by proxy points on a circle
 * round the arc for the rest (by Cauchy's integral, every column far away
 * lies in the span of the proxies' columns).  All of it depends on n, the
 * tolerance and the leaf size only, and on every level of 4 nodes or
 * more on a node's size alone (see compress.cpp), where nodes of one size share it.
 *
 * C's representation follows: the row basis of a node is [diag(G(:,0)) U,
 * diag(G(:,1)) U] for K's basis U, the column basis likewise with B, and
 * the block between two siblings is diag(Kb, Kb) with Kb = K(row
 * skeleton, column skeleton): ranks twice K's.
 *
 * Factorisation (ulvfactor).  Bottom-up, node by node: a transform from
 * the left (from the LU with partial pivoting of the row basis) leaves
 * m - ru rows of the node free of any coupling outside it; a transform
 * of the node's columns (from the LU with partial pivoting of those rows'
 * conjugate transpose) makes them triangular in m - ru new unknowns,
 * eliminated at once; the remaining ru rows and columns meet the
 * sibling's at the parent, and the root is factored by LU with partial
 * pivoting.  The transforms' multipliers are bounded by 1 (apart from
 * the inverses of unit triangles, which partial pivoting keeps small in
 * practice, as in Gaussian elimination); the pivots of the eliminated
 * unknowns are those of the free rows, whose rank is full when C is
 * nonsingular.  It runs in double or in single precision (see factor).
 *
 * Dense blocks come from LAPACK and BLAS.  Nodes of one level are
 * independent and are shared out among a team of the module's pool; each
 * node's arithmetic does not depend on who runs it, so the result is the
 * same for every thread count, given the same LAPACK and BLAS.
 */
#ifndef SELVANE_HSS_HSS_H
#define SELVANE_HSS_HSS_H

#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

using cplx = std::complex<double>;

struct hsstree {
    int n = 0;
    int depth = 0;            // leaves at this level; the root is level 0
    std::vector<int> lo, hi;  // node v holds lo[v] .. hi[v]-1
    int count() const { return int(lo.size()); }
    static int first(int level) { return (1 << level) - 1; }
    bool leaf(int v) const { return v >= first(depth); }
};

hsstree maketree(int n, int leafsize);

/* K's compression for one n, tolerance and leaf size. */
struct kbasis {
    int n = 0;
    double tol = 0;
    int leafsize = 0;
    hsstree tree;
    std::vector<cplx> x, y;                          // the nodes
    std::vector<std::vector<int>> rowskel, colskel;  // global indices
    // interpolations, shared by the nodes of one size on levels of 4 or more:
    // a node's row interpolation (candidates x rank, column-major) is
    // interp[rowslot[v]], its column one (rank x candidates) interp[colslot[v]]
    std::vector<std::vector<cplx>> interp;
    std::vector<int> rowslot, colslot;
    const cplx *rowP(int v) const { return interp[rowslot[v]].data(); }
    const cplx *colW(int v) const { return interp[colslot[v]].data(); }
    size_t bytes() const;
    int maxrank() const;
};

/*
 * Builds K's compression on up to `threads` members of the pool.  Returns 0
 * (nonzero only for a geometry the tree never has).  Allocates on the
 * calling thread only.
 */
int buildkbasis(kbasis &kb, int n, double tol, int leafsize, int threads);

/*
 * Storage that resize leaves unwritten: the factorisation's blocks are
 * sized on the calling thread and written whole by the member that
 * factors the node, so that the pages are first touched (and faulted in)
 * by the members, side by side, not zeroed on the calling thread first.
 */
template <class T>
struct unwritten : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = unwritten<U>;
    };
    unwritten() = default;
    template <class U>
    unwritten(const unwritten<U> &) noexcept
    {
    }
    template <class U>
    void construct(U *) noexcept
    {
    }
    template <class U, class... A>
    void construct(U *p, A &&...a)
    {
        ::new (static_cast<void *>(p)) U(std::forward<A>(a)...);
    }
};
template <class S>
using blockof = std::vector<S, unwritten<S>>;
using cplxf = std::complex<float>;

/* One node of the factorisation, in the element type S of the factors: what the solves need. */
template <class S>
struct ulvnode {
    int m = 0, ru = 0, rv = 0, e = 0;  // size, basis ranks, eliminated unknowns
    blockof<int> p1, p2;               // when e > 0: the row interchanges of U's LU (ru), of the free rows' LU (e)
    blockof<S> xl;                     // Lb La^-1 (e x ru): what the free rows take of the pivot rows
    blockof<S> lu;                     // LU of the free rows' conjugate transpose (m x e): L1, L2 and U2
    blockof<S> d21;                    // the remaining rows against the eliminated unknowns ((m-e) x e)
    blockof<S> vh1;                    // the column basis against them (rv x e)
    blockof<S> ut;                     // the remaining rows' basis ((m-e) x ru)
    blockof<S> s12, s21;               // at a parent: K between its children's skeletons
    // passed to the parent, then dropped
    blockof<S> dt, vt;  // (m-e) x (m-e), rv x (m-e)
};

/* The factors in one element type: the nodes, K's interpolations rounded to it, the root's LU. */
template <class S>
struct ulvparts {
    std::vector<ulvnode<S>> node;
    std::vector<std::vector<S>> interp;  // kb.interp in S
    blockof<S> root;
    size_t bytes() const;
};

struct ulvfactor {
    int n = 0;
    const kbasis *kb = nullptr;
    bool single = false;    // factors computed and kept in single precision (see factor)
    ulvparts<cplx> d;       // the factors when in double precision
    ulvparts<cplxf> s;      // and when in single
    std::vector<int> ipiv;  // the root's pivots
    bool singular = false;  // an exactly zero pivot (C singular to the factorisation)
    size_t bytes() const;
};

/*
 * Factors C given by G and B (n x 2 each, column-major, real and imaginary
 * parts apart; gi or bi may be null for real data).  Returns 0 or a LAPACK
 * info as buildkbasis does; f.singular tells of a zero pivot.  single
 * does the whole factorisation, and the solves, in single precision
 * complex arithmetic (twice the BLAS's throughput, half the memory): the
 * blocks of C and K are formed in double and rounded once, and the
 * solves then invert a matrix within about 1e-7 relative of C, which
 * refinement absorbs as it does the compression's error (where T's
 * condition allows; else the caller factors again in double).  A zero
 * pivot or an overflow in single precision says nothing of C itself.
 */
int factor(ulvfactor &f, const kbasis &kb, const double *gr, const double *gi, const double *br, const double *bi,
           int threads, bool single = false);

/*
 * Solves C z = b for nrhs columns: b (n x nrhs, complex, column-major) is
 * overwritten by z.  Returns 0 or a LAPACK info.  With single factors each
 * column is scaled by a power of two to a largest entry near 1 before it
 * is rounded to single precision (and scaled back after), so that the
 * small residuals of refinement stay far from underflow.
 */
int solve(const ulvfactor &f, cplx *b, int nrhs, int threads);

/* C(i,j) for the generators as given (tests compare the compression with it). */
cplx centry(const kbasis &kb, const double *gr, const double *gi, const double *br, const double *bi, int i, int j);

#endif
