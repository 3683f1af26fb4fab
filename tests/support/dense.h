/*
 * dense.h -- a dense reference for the elimination routines.
 *
 * Tests form the structured matrices densely (std::complex), eliminate them
 * with ordinary Gaussian elimination and compare the result with what the
 * routines' output generators describe.  Random cases are drawn so that
 * every entry the routines carry instead of evaluating (identity and zero
 * blocks, unit and zero diagonals) agrees with the displacement equation
 * diag(x)*C - C*diag(y) = G*B'; without that the generator updates describe
 * a different matrix and no comparison means anything.  Each case builder
 * checks this on the dense matrix before handing the case out.
 */
#ifndef SELVANE_TESTING_DENSE_H
#define SELVANE_TESTING_DENSE_H

#include <complex>
#include <cstdint>
#include <random>
#include <vector>

namespace dense {

using cplx = std::complex<double>;

double cabs1(cplx a);

struct matrix {
    int rows = 0, cols = 0;
    std::vector<cplx> a;  // column-major

    matrix(int r, int c) : rows(r), cols(c), a(static_cast<size_t>(r) * c) {}
    cplx &operator()(int i, int j) { return a[i + static_cast<size_t>(j) * rows]; }
    cplx operator()(int i, int j) const { return a[i + static_cast<size_t>(j) * rows]; }
};

/* Nodes and generators; G is ldG x rG, B is ldB x rB, column-major. */
struct generators {
    std::vector<cplx> x, y, G, B;
    int ldG = 0, r = 0, ldB = 0, rB = 0;

    cplx &g(int i, int k) { return G[i + k * ldG]; }
    cplx &b(int j, int k) { return B[j + k * ldB]; }
    cplx g(int i, int k) const { return G[i + k * ldG]; }
    cplx b(int j, int k) const { return B[j + k * ldB]; }
};

/* (sum_{k<r} G(i,k) conj(B(j,k))) / (x_i - y_j), the entry the generators give. */
cplx entry(const generators &c, int i, int j);

/* max |(x_i - y_j) M(i,j) - G(i,:) B(j,:)'| over M, relative to max |G(i,:) B(j,:)'| + max |M|. */
double displacementresidual(const matrix &m, const generators &c);

/*
 * The matrix that rows i0.. and columns j0.. of the generators describe,
 * rows x cols in size, next to the dense reference block ref(ri.., rj..):
 * the largest entrywise gap, relative to the largest entry of the reference.
 */
double relativegap(const generators &out, int i0, int j0, const matrix &ref, int ri, int rj, int rows, int cols);

/* The same generators in split storage, with exactly the sizes given. */
struct split {
    std::vector<double> xre, xim, yre, yim, Gre, Gim, Bre, Bim;
    int32_t dimsG[2], dimsB[2];

    explicit split(const generators &c);
    generators joined() const;
};

/* A reproducible source of random values (the same on every platform). */
struct source {
    std::mt19937_64 engine;
    explicit source(uint64_t seed) : engine(seed) {}
    double uniform();  // in [-1, 1)
    cplx point();      // both parts uniform in [-1, 1)
    cplx disc(double radius);
};

/*
 * Gaussian elimination of columns 0..steps-1 of a, one pivot per column.
 * With pivot off the diagonal entry is the pivot.  With pivot on, the
 * restricted rule of the mode-0 matrix (n1 top, n2 middle rows): for a left
 * column s < n1 the candidates are row s and the middle positions n1..n1+n2-1,
 * for a centre column s the middle positions s..n1+n2-1; a candidate replaces
 * the current choice only if its |re|+|im| is strictly larger, so ties keep
 * the earlier row and NaN never wins.  With swapnext the interchange of step
 * `steps` is made as well, without eliminating its column.
 */
struct elimination {
    matrix a;                 // rows by position, as the steps left them
    std::vector<int> row;     // original row number at each position
    std::vector<int> chosen;  // per step: the position whose row became the pivot row
    std::vector<cplx> pivot;  // per step: the pivot
};
elimination eliminate(matrix a, int steps, int n1, int n2, bool pivot, bool swapnext = false);

/*
 * Mode 1: a matrix of n1+n2 rows and n1+n3 columns whose leading n1 x n1
 * block is -I.  Cases put B's columns r..rB-1 and the rows past the needed
 * ones (padG, padB) to random values, which the routine must leave alone.
 * With r >= 2 the leading rows of G and B live on disjoint generator columns
 * and x_i = y_i there; otherwise (r >= n1) the nodes are distinct and the
 * leading rows of G are solved from those of B.
 */
struct mode1shape {
    int n1, n2, n3, r, rB, padG, padB;
    uint64_t seed;
};
generators mode1case(const mode1shape &s);
matrix mode1matrix(const generators &c, int n1, int n2, int n3);

/*
 * Mode 0: the (n1+2*n2) x (2*n1+n2) working matrix
 *
 *     top     I  | entries               | 0
 *     middle  entries, diagonal of the centre block 0
 *     bottom  0  | 0 left of, 1 on the diagonal, entries right of it | entries
 *
 * Random cases (r >= 2) keep G's top rows and B's left and right rows on
 * disjoint generator columns, the bottom rows of G off the columns of B's
 * left and centre rows, middle row k of G orthogonal to centre row k of B,
 * and x_top j = y_left j, x_bottom j = y_centre j; all other node groups lie
 * well apart.  midscale scales the middle rows of G, so that values above 1
 * force interchanges in the left columns.
 */
struct mode0shape {
    int n1, n2, r, rB, padG, padB;
    double midscale;
    uint64_t seed;
};
generators mode0case(const mode0shape &s);
matrix mode0matrix(const generators &c, int n1, int n2);

}  // namespace dense

#endif
