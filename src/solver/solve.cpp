/*
 * solve.cpp -- the solver's set-up and its reference: the bordered
 * elimination of solvesteps.h one row or column at a time on the calling
 * thread.  Every other path must give its bits.
 */
#include "solver/solvesteps.h"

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
    s.cfirst = 0;
}

int32_t closepairs(cinput y, int32_t n, double thr, int32_t *order, int32_t *rows, int32_t *cols)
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
    std::sort(order, order + count, [&](int32_t a, int32_t b) {
        return cols[a] < cols[b] || (cols[a] == cols[b] && rows[a] < rows[b]);
    });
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
    return count;
}

namespace {

/* The -I row that joins at step m, with its entry -1 in column m. */
int32_t joining(const solvestate &s, int32_t m) { return s.n + m; }

/* Positions a and b exchange their rows: node, generators and pivot column entry. */
void exchange(solvestate &s, int32_t a, int32_t b)
{
    swap(s.pcol, a, b);
    swap(s.c.x, a, b);
    for (int32_t t = 0; t < s.c.r; ++t) swap(s.c.G, a + t * s.c.ldG, b + t * s.c.ldG);
}

columnpass columnsof(const solvestate &s, const solvestep &st, const solvebuffers &b)
{
    return {&s.c, st.z, b.gz, b.bz, st.p, st.w, s.prow, 0};
}

/* The sum of a(i) for i = lo..hi-1 in eight partial sums by i mod 8, joined in a fixed tree. */
template <typename F>
double sum8(int32_t lo, int32_t hi, F a)
{
    double p[8] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    int32_t i = lo;
    for (; i < hi && (i & 7) != 0; ++i) p[i & 7] = p[i & 7] + a(i);
    for (; i + 8 <= hi; i += 8)
        for (int q = 0; q < 8; ++q) p[q] = p[q] + a(i + q);
    for (; i < hi; ++i) p[i & 7] = p[i & 7] + a(i);
    return ((p[0] + p[1]) + (p[2] + p[3])) + ((p[4] + p[5]) + (p[6] + p[7]));
}

/* conj(v_i)*S(i,l) summed over i = lo..hi-1, real and imaginary parts each by sum8. */
cval dot8(carray v, carray sl, int32_t lo, int32_t hi)
{
    const double re = sum8(lo, hi, [&](int32_t i) { return v.re[i] * sl.re[i] + v.im[i] * sl.im[i]; });
    const double im = sum8(lo, hi, [&](int32_t i) { return v.re[i] * sl.im[i] - v.im[i] * sl.re[i]; });
    return {re, im};
}

/* S(i,l) -= v_i*f for i = lo..hi-1. */
void axpy(carray v, carray sl, cval f, int32_t lo, int32_t hi)
{
    for (int32_t i = lo; i < hi; ++i) put(sl, i, minus(at(sl, i), cmul(at(v, i), f)));
}

}  // namespace

/*
 * The row generators in play made orthonormal at the decisions of step m
 * (solvesteps.h, steps 0 to 4): S = G rows m..n+m-1 = Q*R_, G <- S/R_ row
 * by row, and B <- B*R_' on rows m..n+k-1.
 */
void rebalance(solvestate &s, int32_t m)
{
    generators &c = s.c;
    const int32_t N = s.n, R = c.r;
    const auto gcol = [&](int32_t t) { return carray{c.G.re + m + t * c.ldG, c.G.im + m + t * c.ldG}; };
    const auto col = [&](int32_t t) { return carray{s.work.re + t * N, s.work.im + t * N}; };
    // 0. The scale.
    double mu = 0.0;
    for (int32_t t = 0; t < R; ++t) {
        const carray a = gcol(t);
        for (int32_t i = 0; i < N; ++i) {
            const double u = std::fabs(a.re[i]), v = std::fabs(a.im[i]);
            if (!(u <= DBL_MAX) || !(v <= DBL_MAX)) return;
            mu = std::max(mu, std::max(u, v));
        }
    }
    if (mu == 0.0) return;
    int e = 0;
    std::frexp(mu, &e);
    e = std::max(e, -1021);
    const double down = std::ldexp(1.0, -e);
    for (int32_t t = 0; t < R; ++t) {
        const carray a = gcol(t), w = col(t);
        for (int32_t i = 0; i < N; ++i) {
            w.re[i] = a.re[i] * down;
            w.im[i] = a.im[i] * down;
        }
    }
    // 1. The factor R_ by Householder reflections of the copy, into F.
    const carray F = s.rfac;
    const auto rf = [&](int32_t t, int32_t u) { return t + u * R; };
    double most = 0.0, least = DBL_MAX;
    for (int32_t j = 0; j < R; ++j) {
        const carray v = col(j);
        const double nx = std::sqrt(sum8(j, N, [&](int32_t i) { return v.re[i] * v.re[i] + v.im[i] * v.im[i]; }));
        most = std::max(most, nx);
        least = std::min(least, nx);
        if (nx == 0.0) break;  // rank deficient: no factor
        const cval x0 = at(v, j);
        const double a0 = std::sqrt(x0.re * x0.re + x0.im * x0.im);
        const cval ph = a0 == 0.0 ? cval{1.0, 0.0} : cval{x0.re / a0, x0.im / a0};
        put(F, rf(j, j), {-(ph.re * nx), -(ph.im * nx)});
        put(v, j, {x0.re + ph.re * nx, x0.im + ph.im * nx});
        const double tj = 1.0 / (nx * (nx + a0));
        for (int32_t l = j + 1; l < R; ++l) {
            const carray sl = col(l);
            const cval w = dot8(v, sl, j, N);
            axpy(v, sl, {tj * w.re, tj * w.im}, j, N);
            put(F, rf(j, l), at(sl, j));
        }
    }
    // 2. Only a factor of condition well within the precision is divided by.
    if (!(least > conditionlimit * most)) return;
    // 3. G <- (G*2^-e)/R_, row by row.
    for (int32_t t = 0; t < R; ++t) s.tau[t] = pivrecip(at(F, rf(t, t)));
    for (int32_t i = 0; i < N; ++i) {
        for (int32_t t = 0; t < R; ++t) {
            const carray g = gcol(t);
            cval sum = {g.re[i] * down, g.im[i] * down};
            for (int32_t u = 0; u < t; ++u) sum = minus(sum, cmul(at(gcol(u), i), at(F, rf(u, t))));
            put(g, i, cquot(sum, at(F, rf(t, t)), s.tau[t]));
        }
    }
    // 4. B <- B*R_' (times 2^e) on the columns still to come.
    const int h = e / 2;
    const double up1 = std::ldexp(1.0, h), up2 = std::ldexp(1.0, e - h);
    for (int32_t q = m; q < s.ncols; ++q) {
        for (int32_t t = 0; t < R; ++t) {
            cval sum = cmulconj(at(F, rf(t, t)), at(c.B, q + t * c.ldB));
            for (int32_t u = t + 1; u < R; ++u) sum = plus(sum, cmulconj(at(F, rf(t, u)), at(c.B, q + u * c.ldB)));
            put(c.B, q + t * c.ldB, {(sum.re * up1) * up2, (sum.im * up1) * up2});
        }
    }
}

namespace {

/* Step m's carried entries, once its pivot and the pivot row's copies are set (solvesteps.h, b). */
void carry(solvestate &s, const solvestep &st)
{
    const int32_t m = st.z;
    bool zero = false;  // an entry of the pivot row meeting equal nodes is found again by the pass
    int32_t lastj = -1;
    cval e = {0.0, 0.0};
    for (int32_t q = s.cfirst; q < s.ncarried; ++q) {
        const int32_t i = s.crow[q], j = s.ccol[q];
        if (i > m) continue;
        if (j != lastj) {
            e = cauchyentry(s.c, m, j, zero);
            lastj = j;
        }
        const cval l = multiplier(at(s.pcol, s.n + i), st.p, st.w);
        put(s.cval, q, carriedupdate(at(s.cval, q), l, e));
    }
}

}  // namespace

solvestep startsolve()
{
    solvestep st{};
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
        if (i > 0) consider(best, cabs1(at(s.pcol, i)), i);
    }
    return zero;
}

bool decide(solvestate &s, solvestep &st, const solvebuffers &b, const candidate *cands, int32_t ncands,
                 passgroups &pass)
{
    const int32_t m = ++st.z;
    if (m >= s.n) return false;
    if (s.every > 0 && m % s.every == 0 && s.c.r <= s.n) rebalance(s, m);
    put(s.pcol, joining(s, m), {-1.0, 0.0});
    for (; s.cfirst < s.ncarried && s.ccol[s.cfirst] == m; ++s.cfirst)
        put(s.pcol, s.n + s.crow[s.cfirst], at(s.cval, s.cfirst));
    const int32_t f = choosepivot(m, at(s.pcol, m), cands, ncands);
    if (f > m) exchange(s, m, f);
    st.p = at(s.pcol, m);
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
    carry(s, st);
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
    const range mid = {std::max(part.mid.lo, m + 2), part.mid.hi};  // column m+1 is the decisions'
    bool zero = k.columns(cols, mid.lo, mid.hi, nullptr);
    zero |= k.columns(cols, part.sides.lo, part.sides.hi, nullptr);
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
    return passloop(s, st, b) ? solveend::nulldenominator : st.end;
}
