// The solver's two stabilisers, driven step by step on its reference: the
// orthonormal row generators leave the working matrix as it was (to
// rounding in each row's size) and make the rows in play orthonormal; the
// carried -I entries are the entries of ordinary Gaussian elimination of
// the bordered matrix formed densely, step after step.
#include "solver/solvesteps.h"

#include "steps/passloop.h"
#include "support/dense.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace {

using cplx = std::complex<double>;

/* Split storage of n complex values. */
struct store {
    std::vector<double> re, im;
    explicit store(size_t n) : re(n), im(n) {}
    carray a() { return {re.data(), im.data()}; }
};

struct input {
    int n, r, k;
    std::vector<cplx> x, y, G, B, b;
};

/* One solve's working state and buffers, on the test's own storage, stopped wherever the test likes. */
struct run {
    int n, k, R;
    store x, y, G, B, pcol, prow, rfac, cv, work, sigma, fvec, bnext, gpiv, bpiv;
    std::vector<double> tau, gram, xr, xi, yr, yi, Gr, Gi, Br, Bi, br, bi;
    std::vector<int32_t> crow, ccol, order, joins, active;
    solvestate s{};
    solvebuffers buf{};
    solvestep st{};
    candidate best = nocandidate();

    run(const input &p, int every, double closeness)
        : n(p.n), k(p.k), R(p.r + p.k), x(2 * n), y(n + k), G(2 * n * R), B((n + k) * R), pcol(2 * n), prow(n + k),
          rfac(R * R), cv(n), work(n * R), sigma(R), fvec(R), bnext(R), gpiv(R), bpiv(R), tau(R),
          gram(8 * R * (R + 1) * ((n + 255) / 256 + 1)), crow(n), ccol(n), order(n), joins(n), active(n)
    {
        for (const cplx &v : p.x) xr.push_back(v.real()), xi.push_back(v.imag());
        for (const cplx &v : p.y) yr.push_back(v.real()), yi.push_back(v.imag());
        for (const cplx &v : p.G) Gr.push_back(v.real()), Gi.push_back(v.imag());
        for (const cplx &v : p.B) Br.push_back(v.real()), Bi.push_back(v.imag());
        for (const cplx &v : p.b) br.push_back(v.real()), bi.push_back(v.imag());
        const solveinput in = {{xr.data(), xi.data()},
                               {yr.data(), yi.data()},
                               {Gr.data(), Gi.data()},
                               {Br.data(), Bi.data()},
                               {br.data(), bi.data()},
                               n,
                               n,
                               p.r};
        s.n = n;
        s.k = k;
        s.ncols = n + k;
        s.c = {x.a(), y.a(), G.a(), B.a(), 2 * n, R, n + k, R};
        s.pcol = pcol.a();
        s.prow = prow.a();
        s.every = every;
        s.rfac = rfac.a();
        s.tau = tau.data();
        s.gram = gram.data();
        s.work = work.a();
        s.sigma = sigma.a();
        s.fvec = fvec.a();
        s.kernels = &scalarkernels;
        s.crow = crow.data();
        s.ccol = ccol.data();
        s.joins = joins.data();
        s.active = active.data();
        s.cval = cv.a();
        double most = 0;
        for (const cplx &v : p.y) most = std::max(most, std::abs(v.real()) + std::abs(v.imag()));
        s.ncarried = closepairs(in.y, n, closeness * most, order.data(), s.crow, s.ccol, s.joins);
        buf = {bnext.a(), gpiv.a(), bpiv.a()};
        solvesetup(s, in, rhsnode(in, n));
        st = startsolve();
        EXPECT_FALSE(solvesteps::setuppart(s, solvesteps::setupgroups(s).mid, best));
    }

    /* Steps st.pos+1 .. m-1: the elimination stands before the decisions of step m. */
    void until(int m)
    {
        passgroups pass;
        while (st.pos + 1 < m) {
            ASSERT_TRUE(solvesteps::decide(s, st, buf, &best, 1, pass));
            best = nocandidate();
            ASSERT_FALSE(solvesteps::steppart(s, st, buf, scalarkernels, pass, best));
        }
    }

    cplx entry(int i, int j) const
    {
        bool zero = false;
        const cval e = cauchyentry(s.c, i, j, zero);
        return {e.re, e.im};
    }
};

/* Nodes on two circles, y's turned by pi/n, with y(b) moved to y(a) + gap for each (a, b, gap) given. */
input circles(int n, int r, int k, double radius, uint64_t seed, const std::vector<std::pair<int, int>> &close = {},
              double gap = 0)
{
    dense::source rnd(seed);
    input p{n, r, k, {}, {}, {}, {}, {}};
    for (int i = 0; i < n; ++i) {
        p.x.push_back(std::polar(1.0, 2 * M_PI * i / n));
        p.y.push_back(std::polar(radius, 2 * M_PI * (i + 0.5) / n));
    }
    for (auto [a, b] : close) p.y[b] = p.y[a] + cplx(gap, 0.7 * gap);
    for (int i = 0; i < n * r; ++i) p.G.push_back(rnd.point());
    for (int i = 0; i < n * r; ++i) p.B.push_back(rnd.point());
    for (int i = 0; i < n * k; ++i) p.b.push_back(rnd.point());
    return p;
}

// Before step m (a multiple of 32 and not), the rows in play and the columns
// still to come: every entry the same before and after the rebalancing, to
// a few units of rounding in its row's largest entry, and G's rows in play
// orthonormal, even where the elimination has left some rows far smaller
// than the rest.
TEST(Stable, RebalancingLeavesTheWorkingMatrixAsItWas)
{
    struct shape {
        int n, r, k, m;
        double radius, apart;  // apart > 0: G's second column that far from its first (the reflections' case)
        double orthonormal;
    };
    const shape shapes[] = {{40, 2, 1, 0, 1.2, 0, 1e-13},   {40, 2, 1, 17, 1.2, 0, 1e-13},
                            {60, 3, 2, 32, 1.5, 0, 1e-13},  {90, 1, 3, 64, 1.1, 0, 1e-13},
                            {50, 2, 1, 0, 1.2, 1e-8, 1e-6}, {50, 3, 1, 20, 1.3, 3e-7, 1e-6}};
    uint64_t seed = 3;
    for (const shape &sh : shapes) {
        input p = circles(sh.n, sh.r, sh.k, sh.radius, seed++);
        if (sh.apart > 0) {
            dense::source rnd(seed + 100);
            for (int i = 0; i < sh.n; ++i) p.G[i + sh.n] = p.G[i] + sh.apart * rnd.point();
        }
        run w(p, 0, 0.0);
        w.until(sh.m);
        const int n = sh.n, m = sh.m, rows = n, cols = n + sh.k - m;
        std::vector<cplx> before(size_t(rows) * cols);
        auto live = [&](int i, int j) { return !(i >= n && i - n == j); };  // the unit entries are not the generators'
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                if (live(m + i, m + j)) before[i + size_t(j) * rows] = w.entry(m + i, m + j);
        rebalance(w.s, m);
        double worst = 0;
        for (int i = 0; i < rows; ++i) {
            double scale = 0, gap = 0;
            for (int j = 0; j < cols; ++j) {
                if (!live(m + i, m + j)) continue;
                const cplx a = before[i + size_t(j) * rows], b = w.entry(m + i, m + j);
                scale = std::max(scale, std::abs(a));
                gap = std::max(gap, std::abs(a - b));
            }
            if (scale > 0) worst = std::max(worst, gap / scale);
        }
        EXPECT_LT(worst, 1e-13) << "n = " << n << ", m = " << m;
        const int R = sh.r + sh.k;
        double orth = 0;
        for (int t = 0; t < R; ++t)
            for (int u = 0; u < R; ++u) {
                cplx g = 0;
                for (int i = m; i < n + m; ++i)
                    g += std::conj(cplx(w.G.re[i + t * 2 * n], w.G.im[i + t * 2 * n])) *
                         cplx(w.G.re[i + u * 2 * n], w.G.im[i + u * 2 * n]);
                orth = std::max(orth, std::abs(g - (t == u ? 1.0 : 0.0)));
            }
        EXPECT_LT(orth, sh.orthonormal) << "n = " << n << ", m = " << m;
    }
}

// The bordered matrix [C b; -I 0] formed densely, eliminated with partial
// pivoting among C's rows (the earlier row winning ties, as the solver's
// search): after each step, every carried -I entry whose row has joined is
// the dense entry, and the carried pairs are those the threshold names.
TEST(Stable, CarriedEntriesAreThoseOfDenseElimination)
{
    const int n = 30, r = 2, k = 1;
    const input p = circles(n, r, k, 1.2, 11, {{3, 7}, {12, 5}, {20, 28}, {2, 25}}, 1e-9);
    run w(p, 32, 1e-3);
    ASSERT_EQ(w.s.ncarried, 4);
    const int want[4][2] = {{3, 7}, {5, 12}, {2, 25}, {20, 28}};  // by column, then row
    for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(w.s.crow[q], want[q][0]);
        EXPECT_EQ(w.s.ccol[q], want[q][1]);
    }
    dense::matrix a(2 * n, n + k);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            cplx s = 0;
            for (int t = 0; t < r; ++t) s += p.G[i + t * n] * std::conj(p.B[j + t * n]);
            a(i, j) = s / (p.x[i] - p.y[j]);
        }
        a(i, n) = p.b[i];
        a(n + i, i) = -1.0;
    }
    for (int m = 0; m < n; ++m) {
        int f = m;
        for (int i = m + 1; i < n; ++i)
            if (dense::cabs1(a(i, m)) > dense::cabs1(a(f, m))) f = i;
        for (int j = 0; j < n + k; ++j) std::swap(a(m, j), a(f, j));
        for (int i = m + 1; i < 2 * n; ++i) {
            const cplx l = a(i, m) / a(m, m);
            for (int j = m; j < n + k; ++j) a(i, j) -= l * a(m, j);
        }
        w.until(m + 1);
        for (int q = 0; q < w.s.ncarried; ++q) {
            const int i = w.s.crow[q], j = w.s.ccol[q];
            if (i > m || j <= m) continue;  // not joined, or used and gone
            const cplx got(w.cv.re[q], w.cv.im[q]), ref = a(n + i, j);
            double scale = 0;
            for (int l = m + 1; l < n + k; ++l) scale = std::max(scale, std::abs(a(n + i, l)));
            EXPECT_LT(std::abs(got - ref), 1e-12 * scale) << "pair (" << i << ", " << j << ") after step " << m;
            // The same entry from the generators has lost the digits the carried one keeps.
        }
    }
}

// Many close pairs: at most n carried, the closest ones.
TEST(Stable, AtMostNPairsTheClosest)
{
    const int n = 12;
    std::vector<double> re(n), im(n, 0.0);
    for (int i = 0; i < n; ++i) re[i] = 1.0 + 1e-6 * i * (i % 3 == 0 ? 1.0 : 1.001);  // all within 1e-3
    std::vector<int32_t> order(n), rows(n), cols(n), joins(n);
    const int32_t count =
        closepairs({re.data(), im.data()}, n, 1e-3, order.data(), rows.data(), cols.data(), joins.data());
    ASSERT_LE(count, n);
    ASSERT_GT(count, 0);
    double kept = 0;
    for (int q = 0; q < count; ++q) {
        kept = std::max(kept, std::abs(re[rows[q]] - re[cols[q]]));
        EXPECT_LT(rows[q], cols[q]);
        if (q > 0) {
            EXPECT_TRUE(cols[q - 1] < cols[q] || (cols[q - 1] == cols[q] && rows[q - 1] < rows[q]));
        }
    }
    int closer = 0;  // pairs at most as far as the farthest kept: all of them kept
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) closer += std::abs(re[i] - re[j]) <= kept;
    EXPECT_EQ(closer, count);
}

}  // namespace
