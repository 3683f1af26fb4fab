/*
 * solve.cpp -- the solver's set-up and its reference: the bordered
 * elimination of solvesteps.h one row or column at a time on the calling
 * thread.  Every other path must give its bits.
 */
#include "solver/solvesteps.h"

#include "steps/passloop.h"

#include <algorithm>

// Reads s.n, s.k and the sizes in s.c (r, ldG, ldB), which must be set before the call. Each y_i
// is stored twice: as the node of column i and as the node of row n+i of the -I block.
void solvesetup(solvestate &s, const solveinput &in, double eta)
{
    const int32_t n = s.n, k = s.k, r = in.r, R = s.c.r;
    generators &w = s.c;
    const cval zero = {0.0, 0.0};
    for (int32_t i = 0; i < n; ++i) {
        put(w.x, i, at(in.x, i));
        put(w.x, n + i, at(in.y, i));
        put(w.y, i, at(in.y, i));
    }
    for (int32_t l = 0; l < k; ++l) put(w.y, n + l, {eta, 0.0});
    for (int32_t t = 0; t < R; ++t) {
        for (int32_t i = 0; i < n; ++i) {
            // Generator column t >= r carries column t-r of b: with r = 2, t = 3 reads b at i + n.
            // The factor x_i - eta cancels the denominator when the entry is evaluated.
            const cval rhs = t >= r ? cmul(minus(at(in.x, i), cval{eta, 0.0}), at(in.b, i + (t - r) * n)) : zero;
            put(w.G, i + t * w.ldG, t < r ? at(in.G, i + t * in.ldG) : rhs);
            put(w.G, n + i + t * w.ldG, zero);
            put(w.B, i + t * w.ldB, t < r ? at(in.B, i + t * in.ldB) : zero);
        }
        // With r = 2 and l = 1 the one stands at t = 3, so the inner product for that column picks
        // out generator column 3 of G alone.
        for (int32_t l = 0; l < k; ++l) put(w.B, n + l + t * w.ldB, t == r + l ? cval{1.0, 0.0} : zero);
    }
}

namespace {

/* The -I row that joins at step m, with its entry -1 in column m. */
int32_t joining(const solvestate &s, int32_t m) { return s.n + m; }

/* Positions a and b exchange their rows: node, generators and pivot column entry. */
void exchange(solvestate &s, int32_t a, int32_t b)
{
    // The pivot column was evaluated before the interchange, so its entries must move with their
    // rows. B and y belong to columns and stay put.
    swap(s.pcol, a, b);
    swap(s.c.x, a, b);
    for (int32_t t = 0; t < s.c.r; ++t) swap(s.c.G, a + t * s.c.ldG, b + t * s.c.ldG);
}

columnpass columnsof(const solvestate &s, const solvestep &st, const solvebuffers &b)
{
    return {&s.c, st.z, b.gz, b.bz, st.p, st.w, s.prow, 0};
}

}  // namespace

solvestep startsolve()
{
    solvestep st{};
    // decide increments z before using it, so its first call works on step 0.
    st.z = -1;
    st.end = solveend::normal;
    return st;
}

passgroups setupgroups(const solvestate &s) { return {{0, s.n}, {0, 0}, {0, 0}}; }

bool setuppart(solvestate &s, range mid, candidate &best)
{
    bool zero = false;
    for (int32_t i = mid.lo; i < mid.hi; ++i) {
        put(s.pcol, i, cauchyentry(s.c, i, 0, zero));
        // Row 0 is left out because decide hands the entry at the pivot position to choosepivot
        // separately.
        if (i > 0) consider(best, cabs1(at(s.pcol, i)), i);
    }
    return zero;
}

bool decide(solvestate &s, solvestep &st, const solvebuffers &b, const candidate *cands, int32_t ncands,
                 passgroups &pass)
{
    // With n = 3 the calls take m = 0, 1, 2; the fourth finds m = 3 and returns false with st.end
    // still normal.
    const int32_t m = ++st.z;
    if (m >= s.n) return false;
    put(s.pcol, joining(s, m), {-1.0, 0.0});
    const int32_t f = choosepivot(m, at(s.pcol, m), cands, ncands);
    if (f > m) exchange(s, m, f);
    st.p = at(s.pcol, m);
    // Tested before pivrecip, which would give infinity for a zero pivot.
    if (iszero(st.p)) {
        st.end = solveend::singular;
        return false;
    }
    st.w = pivrecip(st.p);
    const generators &c = s.c;
    for (int32_t t = 0; t < c.r; ++t) {
        put(b.gz, t, at(c.G, m + t * c.ldG));
        put(b.bz, t, at(c.B, m + t * c.ldB));
    }
    if (m + 1 < s.n) {
        // Column m+1 now, for the pivot column of step m+1 that the rows of this pass evaluate.
        if (scalarkernels.columns(columnsof(s, st, b), m + 1, m + 2, nullptr)) {
            st.end = solveend::nulldenominator;
            return false;
        }
        for (int32_t t = 0; t < c.r; ++t) put(b.bnext, t, at(c.B, m + 1 + t * c.ldB));
    }
    pass = solvegroups(s.n, s.k, m);
    return true;
}

bool steppart(solvestate &s, const solvestep &st, const solvebuffers &b, const kernelset &k, passgroups part,
               candidate &best)
{
    const int32_t m = st.z;
    const columnpass cols = columnsof(s, st, b);
    // With n = 6 and m = 2 the whole group is 3..5: columns 4 and 5 are updated here, but rows 3
    // to 5 all are.
    const range mid = {std::max(part.mid.lo, m + 2), part.mid.hi};  // column m+1 is the decisions'
    bool zero = k.columns(cols, mid.lo, mid.hi, nullptr);
    zero |= k.columns(cols, part.sides.lo, part.sides.hi, nullptr);
    // False at the last step, m = n-1: no pivot column follows, yet the -I rows still need their
    // update because the solution is read from them.
    const bool next = m + 1 < s.n;
    rowpass a{};
    a.c = &s.c;
    a.z = m;
    a.gz = b.gz;
    a.p = st.p;
    a.w = st.w;
    a.pcol = s.pcol;
    a.bnext = b.bnext;
    a.search = next;
    zero |= k.rows(a, part.mid.lo, part.mid.hi, rowkind::candidate, false, next, best);
    zero |= k.rows(a, part.bottom.lo, part.bottom.hi, rowkind::plain, false, next, best);
    return zero;
}

bool solution(const solvestate &s, carray z, int32_t ldz)
{
    bool zero = false;
    for (int32_t l = 0; l < s.k; ++l)
        for (int32_t j = 0; j < s.n; ++j) put(z, j + l * ldz, cauchyentry(s.c, s.n + j, s.n + l, zero));
    return zero;
}

solveend solveref(solvestate &s, const solvebuffers &b, solvestep &st)
{
    // A null denominator met in a pass overrides st.end; otherwise the ending that decide recorded
    // stands.
    return passloop(s, st, b) ? solveend::nulldenominator : st.end;
}
