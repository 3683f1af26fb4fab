/*
 * solve.cpp -- the solver's set-up and its reference: the bordered
 * elimination of solvesteps.h one row or column at a time on the calling
 * thread.  Every other path must give its bits.
 */
#include "solver/solvesteps.h"
#include "solver/solvework.h"

#include "steps/decisions.h"
#include "steps/passloop.h"
#include "steps/updates.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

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
            const cval rhs = t >= r ? cmul(minus(at(in.x, i), cval{eta, 0.0}), at(in.b, i + (t - r) * n)) : zero;
            put(w.G, i + t * w.ldG, t < r ? at(in.G, i + t * in.ldG) : rhs);
            put(w.G, n + i + t * w.ldG, zero);
            put(w.B, i + t * w.ldB, t < r ? at(in.B, i + t * in.ldB) : zero);
        }
        for (int32_t l = 0; l < k; ++l) put(w.B, n + l + t * w.ldB, t == r + l ? cval{1.0, 0.0} : zero);
    }
    for (int32_t q = 0; q < s.ncarried; ++q) put(s.cval, q, zero);
    s.cfirst = s.njoined = s.nactive = 0;
    s.gramdone = false;
}

int32_t closepairs(cinput y, int32_t n, double thr, int32_t *order, int32_t *rows, int32_t *cols, int32_t *joins)
{
    for (int32_t i = 0; i < n; ++i) order[i] = i;
    std::sort(order, order + n, [&](int32_t a, int32_t b) {
        const double ra = at(y, a).re, rb = at(y, b).re;
        return ra < rb || (ra == rb && a < b);
    });
    int32_t count = 0;
    for (int round = 0; round <= 60; ++round, thr = thr / 2.0) {
        count = 0;
        bool over = false;
        for (int32_t a = 0; a < n && !over; ++a) {
            const cval ya = at(y, order[a]);
            for (int32_t b = a + 1; b < n && at(y, order[b]).re - ya.re <= thr; ++b) {
                if (cabs1(minus(at(y, order[b]), ya)) > thr) continue;
                if (count == n) {
                    over = true;
                    break;
                }
                rows[count] = std::min(order[a], order[b]);
                cols[count] = std::max(order[a], order[b]);
                ++count;
            }
        }
        if (!over) break;
    }
    // By column, then row: insertion through the order scratch, a sort of positions.
    for (int32_t q = 0; q < count; ++q) order[q] = q;
    std::sort(order, order + count,
              [&](int32_t a, int32_t b) { return cols[a] < cols[b] || (cols[a] == cols[b] && rows[a] < rows[b]); });
    // Permute in place through the positions' cycles.
    for (int32_t q = 0; q < count; ++q) {
        if (order[q] < 0) continue;
        int32_t at0 = q;
        const int32_t r0 = rows[q], c0 = cols[q];
        for (;;) {
            const int32_t from = order[at0];
            order[at0] = -1;
            if (from == q) {
                rows[at0] = r0;
                cols[at0] = c0;
                break;
            }
            rows[at0] = rows[from];
            cols[at0] = cols[from];
            at0 = from;
        }
    }
    for (int32_t q = 0; q < count; ++q) joins[q] = q;
    std::sort(joins, joins + count,
              [&](int32_t a, int32_t b) { return rows[a] < rows[b] || (rows[a] == rows[b] && cols[a] < cols[b]); });
    return count;
}

namespace {

/* The -I row that joins at step m, with its entry -1 in column m. */
int32_t joining(const solvestate &s, int32_t m) { return s.n + m; }

/* The column pass of step st: the pivot row's entries into prow. */
columnpass columnpassof(const solvestate &s, const solvestep &st, const solvebuffers &b)
{
    return {&s.c, st.pos, b.gpiv, b.bpiv, st.p, st.w, s.prow, 0};
}

/* The eight partial sums of a reflection pass joined in their fixed tree. */
double joined(const double *p) { return ((p[0] + p[1]) + (p[2] + p[3])) + ((p[4] + p[5]) + (p[6] + p[7])); }

/* R_ by Householder reflections of a copy of S into s.rfac (solvesteps.h, H1 to H3); false when there is none to divide by. */
bool reflections(solvestate &s, int32_t m)
{
    generators &c = s.c;
    const kernelset &k = *s.kernels;
    const int32_t N = s.n, R = c.r;
    const auto gcol = [&](int32_t t) { return carray{c.G.re + m + t * c.ldG, c.G.im + m + t * c.ldG}; };
    const auto col = [&](int32_t t) { return carray{s.work.re + t * N, s.work.im + t * N}; };
    const carray none = {nullptr, nullptr};
    const carray F = s.rfac;
    const auto rf = [&](int32_t t, int32_t u) { return t + u * R; };
    double sums[24];
    // The pass over column l: sums from +0; its squares from row sqfrom, its products with column cj from row cfrom.
    const auto pass = [&](int32_t l, carray src, int32_t j, cval v0, cval f, int32_t sqfrom, int32_t cj,
                          int32_t cfrom) {
        for (double &p : sums) p = 0.0;
        reflectpass a{};
        a.w = col(l);
        a.src = src;
        a.v = j >= 0 ? col(j) : none;
        a.v0 = v0;
        a.f = f;
        a.j = j;
        a.c = cj >= 0 ? col(cj) : none;
        a.cfrom = cfrom;
        a.sqfrom = sqfrom;
        a.n = N;
        a.sums = sums;
        k.reflect(a);
    };
    // 1. The copy W of S, with column 0's squares and its products with the others.
    double ss = 0.0;
    for (int32_t l = 0; l < R; ++l) {
        pass(l, gcol(l), -1, {0.0, 0.0}, {0.0, 0.0}, l == 0 ? 0 : -1, l == 0 ? -1 : 0, 1);
        if (l == 0) ss = joined(sums + 16);
        else put(s.sigma, l, {joined(sums), joined(sums + 8)});
    }
    // 2. The reflections: R_ into F.
    double most = 0.0, least = DBL_MAX;
    for (int32_t j = 0; j < R; ++j) {
        if (!(ss >= 0x1p-600 && ss <= 0x1p600)) return false;  // zero, tiny, huge or not finite: no factor
        const double nx = std::sqrt(ss);
        most = std::max(most, nx);
        least = std::min(least, nx);
        const cval x0 = at(col(j), j);
        const double a0 = std::sqrt(x0.re * x0.re + x0.im * x0.im);
        const cval ph = a0 == 0.0 ? cval{1.0, 0.0} : cval{x0.re / a0, x0.im / a0};
        put(F, rf(j, j), {-(ph.re * nx), -(ph.im * nx)});
        const cval v0 = {x0.re + ph.re * nx, x0.im + ph.im * nx};
        const double tj = 1.0 / (nx * (nx + a0));
        for (int32_t l = j + 1; l < R; ++l) {
            const cval h = cmulconj(v0, at(col(l), j)), sg = at(s.sigma, l);
            const cval w = {sg.re + h.re, sg.im + h.im};
            put(s.fvec, l, {tj * w.re, tj * w.im});
        }
        for (int32_t l = j + 1; l < R; ++l) {
            const bool next = l == j + 1;
            pass(l, none, j, v0, at(s.fvec, l), next ? j + 1 : -1, next ? -1 : j + 1, j + 2);
            if (next) ss = joined(sums + 16);
            else put(s.sigma, l, {joined(sums), joined(sums + 8)});
            put(F, rf(j, l), at(col(l), j));
        }
    }
    // 3. Only a factor of condition well within the precision is divided by.
    return least > conditionlimit * most;
}

}  // namespace

/*
 * The row generators in play made orthonormal at the decisions of step m
 * (solvesteps.h): S = G rows m..n+m-1 = Q*R_, G <- S/R_ row by row, and
 * B <- B*R_' on rows m..n+k-1.
 */
namespace {

/* The rows of a block of the Gram matrix (solvework.h). */
int32_t gramblock(const solvestate &s) { return gramblockrows(s.n, s.c.r); }

/* The partial sums of the Gram matrix's blocks that start at local rows within `starts`, each from +0. */
void gramblocks(solvestate &s, int32_t m, range starts)
{
    const int32_t R = s.c.r, P = R * (R + 1) / 2, size = gramblock(s), N = s.n;
    for (int32_t u = (starts.lo + size - 1) / size; u * size < starts.hi && u * size < N; ++u) {
        double *const sums = s.gram + 16 * P * u;
        for (int32_t p = 0; p < 16 * P; ++p) sums[p] = 0.0;
        const int32_t lo = u * size, hi = std::min(lo + size, N);
        s.kernels->gram({{s.c.G.re + m + lo, s.c.G.im + m + lo}, s.c.ldG, R, hi - lo, sums});
    }
}

/* Steps 1 to 3 of the rebalancing before step m: R_ into s.rfac and d_t into s.tau; false when nothing is to happen. */
bool rebalancefactor(solvestate &s, int32_t m)
{
    generators &c = s.c;
    const int32_t N = s.n, R = c.r;
    const carray F = s.rfac;
    const auto rf = [&](int32_t t, int32_t u) { return t + u * R; };
    // 1. The Gram matrix S'*S from its blocks' partial sums (computed already when the pass before did it).
    const int32_t P = R * (R + 1) / 2, size = gramblock(s), blocks = (N + size - 1) / size;
    if (!s.gramdone) gramblocks(s, m, {0, N});
    s.gramdone = false;
    double *const total = s.gram + 16 * P * blocks;
    for (int32_t p = 0; p < 16 * P; ++p) {
        double sum = 0.0;
        for (int32_t u = 0; u < blocks; ++u) sum = sum + s.gram[16 * P * u + p];
        total[p] = sum;
    }
    const auto gram = [&](int32_t t, int32_t u) {  // t <= u
        const double *p = total + 16 * (t * R - t * (t - 1) / 2 + (u - t));
        return cval{joined(p), joined(p + 8)};
    };
    for (int32_t t = 0; t < R; ++t) {
        const double d = gram(t, t).re;
        if (!(d >= 0x1p-600 && d <= 0x1p600)) return false;  // a column zero, tiny, huge or not finite: no rebalancing
    }
    // 2. Its Cholesky factor R_, unless a pivot says S is too ill-conditioned for it.
    bool cholesky = true;
    double most = 0.0, least = DBL_MAX;
    for (int32_t t = 0; t < R && cholesky; ++t) {
        double d = gram(t, t).re;
        for (int32_t u = 0; u < t; ++u) {
            const cval f = at(F, rf(u, t));
            d = d - (f.re * f.re + f.im * f.im);
        }
        if (!(d > 0.0)) {
            cholesky = false;
            break;
        }
        const double rtt = std::sqrt(d);
        most = std::max(most, rtt);
        least = std::min(least, rtt);
        put(F, rf(t, t), {rtt, 0.0});
        for (int32_t l = t + 1; l < R; ++l) {
            cval g = gram(t, l);
            for (int32_t u = 0; u < t; ++u) g = minus(g, cmulconj(at(F, rf(u, t)), at(F, rf(u, l))));
            put(F, rf(t, l), {g.re / rtt, g.im / rtt});
        }
    }
    if (cholesky) cholesky = least >= choleskylimit * most;
    // 3. Else R_ from reflections.
    if (!cholesky && !reflections(s, m)) return false;
    for (int32_t t = 0; t < R; ++t) s.tau[t] = pivrecip(at(F, rf(t, t)));
    return true;
}

/* Step 4 on G's rows from position m (local rows, 0 the pivot row), step 5 on B's rows. */
trianglepass rowsolve(const solvestate &s, int32_t m)
{
    return {{s.c.G.re + m, s.c.G.im + m}, s.c.ldG, s.c.r, s.rfac, s.tau, true};
}

trianglepass columnfactor(const solvestate &s) { return {s.c.B, s.c.ldB, s.c.r, s.rfac, nullptr, false}; }

}  // namespace

void rebalance(solvestate &s, int32_t m)
{
    if (!rebalancefactor(s, m)) return;
    s.kernels->triangle(rowsolve(s, m), 0, s.n);
    s.kernels->triangle(columnfactor(s), m, s.ncols);
}

namespace {

/* Step m's carried entries, once its pivot and the pivot row's copies are set (solvesteps.h, b). */
void carry(solvestate &s, const solvestep &st)
{
    const int32_t m = st.pos;
    for (; s.njoined < s.ncarried && s.crow[s.joins[s.njoined]] == m; ++s.njoined)
        s.active[s.nactive++] = s.joins[s.njoined];
    bool zero = false;  // an entry of the pivot row meeting equal nodes is found again by the pass
    int32_t kept = 0;
    for (int32_t a = 0; a < s.nactive; ++a) {
        const int32_t q = s.active[a], i = s.crow[q], j = s.ccol[q];
        if (j <= m) continue;  // its value went into the pivot column of step j
        s.active[kept++] = q;
        cval e;
        if (st.pending && j > m + 1) {
            // B row j as the pass will leave it after the rebalancing's step 5, in a copy.
            const carray t = s.fvec;
            for (int32_t u = 0; u < s.c.r; ++u) put(t, u, at(s.c.B, j + u * s.c.ldB));
            s.kernels->triangle({t, 1, s.c.r, s.rfac, nullptr, false}, 0, 1);
            cauchysum<double> sum;
            for (int32_t u = 0; u < s.c.r; ++u) sum.term(at(s.c.G, m + u * s.c.ldG), at(t, u));
            e = sum.over(at(s.c.x, m), at(s.c.y, j), zero);
        } else {
            e = cauchyentry(s.c, m, j, zero);
        }
        const cval l = multiplier(at(s.pcol, s.n + i), st.p, st.w);
        put(s.cval, q, carriedupdate(at(s.cval, q), l, e));
    }
    s.nactive = kept;
}

}  // namespace

solvestep startsolve()
{
    solvestep st{};
    st.pos = -1;
    st.end = solveend::normal;
    return st;
}

passgroups solvesteps::setupgroups(const solvestate &s) { return {{0, s.n}, {0, 0}, {0, 0}}; }

bool solvesteps::setuppart(solvestate &s, range mid, candidate &best)
{
    return firstpivotcolumn(s.c, s.pcol, mid, 1, best);
}

bool solvesteps::decide(solvestate &s, solvestep &st, const solvebuffers &b, const candidate *cands, int32_t ncands,
                        passgroups &pass)
{
    const int32_t m = st.pos + 1;
    const bool due = m < s.n && s.every > 0 && m % s.every == 0 && s.c.r <= s.n;
    if (due && m > 0 && !st.grams) {
        // A pass of its own first, in which the team finds the Gram matrix's blocks where its rows are;
        // the candidates for the pivot wait, joined in their order.
        st.saved = nocandidate();
        for (int32_t u = 0; u < ncands; ++u) consider(st.saved, cands[u].mag, cands[u].idx);
        st.grams = true;
        pass = {{m, s.n + m}, {0, 0}, {0, 0}};
        return true;
    }
    if (st.grams) {
        st.grams = false;
        s.gramdone = true;
        cands = &st.saved;
        ncands = 1;
    }
    st.pos = m;
    if (m >= s.n) return false;
    // The rebalancing's factor now; its row and column transforms each row and column gets first thing
    // in this step: here the pivot row and columns m, m+1, in the pass the others.
    st.pending = due && rebalancefactor(s, m);
    joinrow(s.pcol, joining(s, m), {-1.0, 0.0});
    for (; s.cfirst < s.ncarried && s.ccol[s.cfirst] == m; ++s.cfirst)
        put(s.pcol, s.n + s.crow[s.cfirst], at(s.cval, s.cfirst));
    const int32_t f = choosepivot(m, at(s.pcol, m), cands, ncands);
    if (f > m) exchangerows(s.c, s.pcol, m, f);
    st.p = at(s.pcol, m);
    if (iszero(st.p)) {
        st.end = solveend::singular;
        return false;
    }
    st.w = pivrecip(st.p);
    if (st.pending) {
        s.kernels->triangle(rowsolve(s, m), 0, 1);
        s.kernels->triangle(columnfactor(s), m, std::min(m + 2, s.n));
    }
    copypivotrow(s.c, m, b.gpiv, b.bpiv);
    carry(s, st);
    // Column m+1 now, for the pivot column of step m+1 that the rows of this pass evaluate.
    if (m + 1 < s.n && nextcolumn(columnpassof(s, st, b), m + 1, nullptr, b.bnext)) {
        st.end = solveend::nulldenominator;
        return false;
    }
    pass = solvegroups(s.n, s.k, m);
    return true;
}

bool solvesteps::steppart(solvestate &s, const solvestep &st, const solvebuffers &b, const kernelset &k,
                          passgroups part, candidate &best)
{
    if (st.grams) {
        // The Gram pass before step st.pos+1: its blocks that start in this part.
        const int32_t m = st.pos + 1;
        gramblocks(s, m, {part.mid.lo - m, part.mid.hi - m});
        return false;
    }
    const int32_t m = st.pos;
    const columnpass cols = columnpassof(s, st, b);
    const range mid = {std::max(part.mid.lo, m + 2), part.mid.hi};  // column m+1 is the decisions'
    if (st.pending) {
        // The rebalancing's transforms of this part's rows and columns, before their updates.
        const range rows = {std::max(part.mid.lo, m + 1), part.mid.hi},
                    joined = {part.bottom.lo, std::min(part.bottom.hi, s.n + m)};
        if (rows.hi > rows.lo) k.triangle(rowsolve(s, m), rows.lo - m, rows.hi - m);
        if (joined.hi > joined.lo) k.triangle(rowsolve(s, m), joined.lo - m, joined.hi - m);
        if (mid.hi > mid.lo) k.triangle(columnfactor(s), mid.lo, mid.hi);
        if (part.sides.hi > part.sides.lo) k.triangle(columnfactor(s), part.sides.lo, part.sides.hi);
    }
    bool zero = k.columns(cols, mid.lo, mid.hi, nullptr);
    zero |= k.columns(cols, part.sides.lo, part.sides.hi, nullptr);
    const bool next = m + 1 < s.n;
    const rowpass a = steprows(s.c, m, b.gpiv, st.p, st.w, s.pcol, b.bnext, next);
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
    s.kernels = &scalarkernels;
    return passloop<solvesteps>(s, st, b) ? solveend::nulldenominator : st.end;
}
