/*
 * solve.cpp -- the solver's set-up and its reference: the bordered
 * elimination of solvesteps.h one row or column at a time on the calling
 * thread.  Every other path must give its bits.
 */
#include "solver/solvesteps.h"

void solvesetup(solvestate &s, const solveinput &in, double eta)
{
    const int32_t n = s.n, k = s.k, r = in.r;
    generators &w = s.c;
    for (int32_t i = 0; i < n; ++i) {
        put(w.x, i, at(in.x, i));
        put(w.x, n + i, at(in.y, i));
        put(w.y, i, at(in.y, i));
    }
    for (int32_t l = 0; l < k; ++l) put(w.y, n + l, {eta, 0.0});
    for (int32_t t = 0; t < r; ++t)
        for (int32_t i = 0; i < n; ++i) {
            put(w.G, i + t * w.ldG, at(in.G, i + t * in.ldG));
            put(w.B, i + t * w.ldB, at(in.B, i + t * in.ldB));
        }
    for (int32_t l = 0; l < k; ++l) {
        for (int32_t i = 0; i < n; ++i)
            put(w.G, i + (r + l) * w.ldG, cmul(minus(at(in.x, i), cval{eta, 0.0}), at(in.b, i + l * n)));
        put(w.B, n + l + (r + l) * w.ldB, {1.0, 0.0});
    }
}

namespace {

/* The pivot column of step m: C's rows m.. and the -I rows that joined, from the generators; -1 for the one that joins. */
void pivotcolumn(solvestate &s, int32_t m)
{
    for (int32_t i = m; i < lastrow(s, m); ++i) put(s.pcol, i, entry(s, i, m));
    put(s.pcol, lastrow(s, m), joiningentry());
}

/* The pivot row of step m: the row at m in the columns right of m. */
void pivotrow(solvestate &s, int32_t m)
{
    for (int32_t j = m + 1; j < s.ncols; ++j) put(s.prow, j, entry(s, m, j));
}

/* Eliminate column m with pivot p: the multipliers and rows of G below m, then the columns of B right of m. */
void eliminate(solvestate &s, int32_t m, cval p)
{
    const double w = pivrecip(p);
    const int32_t first = firstrow(s, m), last = lastrow(s, m);
    for (int32_t i = first; i <= last; ++i) put(s.pcol, i, cquot(at(s.pcol, i), p, w));
    rowsweep<cmul, sub>(s.c.G, s.c.ldG, s.c.r, m, s.pcol, first, last);
    for (int32_t j = m + 1; j < s.ncols; ++j) columnupdate(s.c, m, j, at(s.prow, j), p, w);
}

}  // namespace

solveend solveref(solvestate &s)
{
    for (int32_t m = 0; m < s.n; ++m) {
        pivotcolumn(s, m);
        if (s.nullseen) break;
        const candidate below = rangecandidate(s.pcol, m + 1, s.n - 1);
        const int32_t f = choosepivot(s, m, &below, 1);
        if (f > m) exchange(s, m, f);
        const cval p = at(s.pcol, m);
        if (zeropivot(p)) {
            s.zerostep = m;
            return solveend::singular;
        }
        pivotrow(s, m);
        if (s.nullseen) break;
        eliminate(s, m, p);
    }
    return s.nullseen ? solveend::nulldenominator : solveend::normal;
}
