/*
 * plain.h -- the eliminations written out once more, plainly and slowly,
 * apart from the module: no header, routine or helper of the module is
 * used, and nothing here knows of kernels, lanes, passes or threads.  One
 * loop per step of the algorithm, each operation rounded on its own in the
 * order the algorithm gives it (the file is compiled with
 * -ffp-contract=off like everything else).
 *
 * Its use is as an oracle for bits: the module on every kernel and thread
 * count must return exactly what these routines return.  A disagreement
 * is read against the algorithm's description, not settled in favour of
 * either side.
 *
 *   schurc    the elimination of the leading (n1+n2) x (n1+n2) block of
 *             the structured working matrix (selvane's mode 0), with its
 *             leading and trailing phases, interchanges, tie rule, carried
 *             entries and small-pivot stop;
 *   schurcmv  the elimination of a leading -I block (mode 1);
 *   solve     the solver's bordered elimination, z = C \ b (cauchysolve).
 */
#ifndef SELVANE_PLAIN_H
#define SELVANE_PLAIN_H

#include <cstddef>
#include <vector>

namespace plain {

struct cx {
    double re = 0.0, im = 0.0;
};

/* A complex matrix by columns: element (i, k) at i + k * rows. */
struct mat {
    int rows = 0, cols = 0;
    std::vector<cx> v;
    mat() = default;
    mat(int r, int c) : rows(r), cols(c), v(static_cast<std::size_t>(r) * c) {}
    cx &at(int i, int k) { return v[static_cast<std::size_t>(i) + static_cast<std::size_t>(k) * rows]; }
    const cx &at(int i, int k) const { return v[static_cast<std::size_t>(i) + static_cast<std::size_t>(k) * rows]; }
};

/* Nodes and generators, updated in place; G has r = G.cols columns. */
struct problem {
    std::vector<cx> x, y;
    mat G, B;
};

enum class ending { normal, stopped, nulldenominator, singular };

/* Mode 0: eliminates in place and says how it ended (stopped: flag 1). */
ending schurc(int n1, int n2, int pivot, problem &p);

/* Mode 1. */
ending schurcmv(int n1, int n2, int n3, problem &p);

/*
 * How the solver keeps its generators in hand (see plain.cpp): none of it
 * by default.  every > 0: the row generators in play made orthonormal at
 * every step that is a multiple of it, while r+k <= n.  closeness > 0:
 * the entries of the -I rows whose node lies within closeness times the
 * largest |re|+|im| of y of a column's node are carried as values.  The
 * right-hand sides are solved in blocks of at most n columns.
 */
struct solveoptions {
    int every = 0;
    double closeness = 0.0;
};

/*
 * The solver: C*z = b for C(i,j) = G(i,:)*B(j,1:r)' / (x(i) - y(j)),
 * i, j < n, b n x k.  On a normal end z is n x k.
 */
ending solve(const std::vector<cx> &x, const std::vector<cx> &y, const mat &G, const mat &B, const mat &b, mat &z,
             const solveoptions &opt = solveoptions());

}  // namespace plain

#endif
