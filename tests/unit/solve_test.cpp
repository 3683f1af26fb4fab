// The solver: z = C\b through the gateway of cauchysolve, checked against
// Gaussian elimination with partial pivoting on C formed densely, on an
// exact small case, and for every refusal with its identifier.
#include "gateway/gateways.h"

#include "mexhost.h"
#include "support/dense.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using mexhost::array;
using mexhost::cplx;

struct problem {
    int n, r, k;
    std::vector<cplx> x, y, G, B, b;

    array input(int i) const
    {
        switch (i) {
        case 0: return mexhost::complexvector(x);
        case 1: return mexhost::complexvector(y);
        case 2: return mexhost::complexmatrix(n, r, G);
        case 3: return mexhost::complexmatrix(n, int(B.size()) / std::max(n, 1), B);
        default: return mexhost::complexmatrix(n, k, b);
        }
    }
};

// x on the unit circle, y on a concentric circle of the given radius turned by pi/n.
problem circles(int n, int r, int k, double radius, uint64_t seed)
{
    dense::source rnd(seed);
    problem p{n, r, k, {}, {}, {}, {}, {}};
    for (int i = 0; i < n; ++i) {
        p.x.push_back(std::polar(1.0, 2 * M_PI * i / n));
        p.y.push_back(std::polar(radius, 2 * M_PI * (i + 0.5) / n));
    }
    for (int i = 0; i < n * r; ++i) p.G.push_back(rnd.point());
    for (int i = 0; i < n * r; ++i) p.B.push_back(rnd.point());
    for (int i = 0; i < n * k; ++i) p.b.push_back(rnd.point());
    return p;
}

// Each row of G orthogonal to the same row of B: C(i,i) = 0, so that no
// step can take its natural pivot and every one must interchange.
void zerodiagonal(problem &p)
{
    for (int i = 0; i < p.n; ++i) {
        cplx gb = 0, bb = 0;
        for (int t = 0; t < p.r; ++t) {
            gb += p.G[i + t * p.n] * std::conj(p.B[i + t * p.n]);
            bb += p.B[i + t * p.n] * std::conj(p.B[i + t * p.n]);
        }
        for (int t = 0; t < p.r; ++t) p.G[i + t * p.n] -= gb / bb * p.B[i + t * p.n];
    }
}

mexhost::callresult solve(const std::vector<array> &in, int nlhs = 1)
{
    std::vector<const mxArray *> p;
    for (const array &a : in) p.push_back(a.get());
    return mexhost::call(cauchysolve, nlhs, p);
}

std::vector<array> inputsof(const problem &p)
{
    std::vector<array> in;
    for (int i = 0; i < 5; ++i) in.push_back(p.input(i));
    return in;
}

// C z = b by Gaussian elimination with partial pivoting on |re| + |im|, the earlier row winning ties.
std::vector<cplx> densesolve(const problem &p)
{
    const int n = p.n, k = p.k;
    dense::matrix a(n, n + k);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            cplx s = 0;
            for (int t = 0; t < p.r; ++t) s += p.G[i + t * n] * std::conj(p.B[j + t * n]);
            a(i, j) = s / (p.x[i] - p.y[j]);
        }
        for (int l = 0; l < k; ++l) a(i, n + l) = p.b[i + l * n];
    }
    for (int m = 0; m < n; ++m) {
        int f = m;
        for (int i = m + 1; i < n; ++i)
            if (dense::cabs1(a(i, m)) > dense::cabs1(a(f, m))) f = i;
        for (int j = 0; j < n + k; ++j) std::swap(a(m, j), a(f, j));
        for (int i = m + 1; i < n; ++i) {
            const cplx l = a(i, m) / a(m, m);
            for (int j = m; j < n + k; ++j) a(i, j) -= l * a(m, j);
        }
    }
    std::vector<cplx> z(n * k);
    for (int l = 0; l < k; ++l)
        for (int i = n - 1; i >= 0; --i) {
            cplx s = a(i, n + l);
            for (int j = i + 1; j < n; ++j) s -= a(i, j) * z[j + l * n];
            z[i + l * n] = s / a(i, i);
        }
    return z;
}

::testing::AssertionResult refused(const mexhost::callresult &r, const std::string &id)
{
    if (r.ok()) return ::testing::AssertionFailure() << "returned normally; expected " << id;
    if (r.identifier != id)
        return ::testing::AssertionFailure() << "raised " << r.identifier << " \"" << r.error << "\"";
    if (r.leftblocks != 0 || r.leftarrays != 0) return ::testing::AssertionFailure() << "left storage behind";
    return ::testing::AssertionSuccess();
}

TEST(Solve, AgreesWithDenseEliminationWithPartialPivoting)
{
    struct shape {
        int n, r, k;
        double radius;
    };
    // Among them more right-hand sides than rows, which go in blocks of n.
    const shape shapes[] = {{1, 1, 1, 1.2},   {2, 2, 3, 1.2},  {7, 1, 1, 1.5},  {40, 3, 2, 1.2},
                            {120, 2, 1, 1.1}, {65, 6, 4, 2.0}, {4, 2, 13, 1.3}, {1, 2, 3, 1.2}};
    uint64_t seed = 1;
    for (const shape &s : shapes) {
        problem p = circles(s.n, s.r, s.k, s.radius, seed++);
        if (seed % 2 == 0 && s.r >= 2) zerodiagonal(p);
        const mexhost::callresult r = solve(inputsof(p));
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(scratch::trouble(r, int64_t(s.n) * (s.r + s.k + 2)), "");
        const std::vector<cplx> z = mexhost::values(r.outputs[0].get()), want = densesolve(p);
        double gap = 0, scale = 0;
        for (size_t i = 0; i < want.size(); ++i) {
            gap = std::max(gap, std::abs(z[i] - want[i]));
            scale = std::max(scale, std::abs(want[i]));
        }
        EXPECT_LT(gap, 1e-10 * scale) << "n = " << s.n;
    }
}

// n = 1 by hand, with every quotient exact in binary: C = 2*1/(0 - 1) = -2
// and b = 3.  eta = 2; the working matrix is [-2 3; -1 0] with generators
// G = [2 -6; 0 0], B = [1 0; 0 1].  The step: pivot -2, multiplier 1/2 for
// the -I row (its generators become [-1 3]), row entry 3 (B's second row
// becomes [3/2 1]); then z = ((-1)(3/2) + 3*1)/(1 - 2) = -3/2.
TEST(Solve, SmallCaseExactly)
{
    const problem p{1, 1, 1, {0}, {1}, {2}, {1}, {3}};
    const mexhost::callresult r = solve(inputsof(p));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(mexhost::values(r.outputs[0].get()), (std::vector<cplx>{-1.5}));
}

TEST(Solve, RefusesEachFaultWithItsIdentifier)
{
    const problem good = circles(5, 2, 1, 1.2, 9);
    auto with = [&](int i, array a) {
        std::vector<array> in = inputsof(good);
        in[i] = std::move(a);
        return in;
    };
    auto changed = [&](auto edit) {
        problem p = good;
        edit(p);
        return inputsof(p);
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<array> four = inputsof(good);
    four.pop_back();
    EXPECT_TRUE(refused(solve(four), "selvane:nargin"));
    EXPECT_TRUE(refused(solve(inputsof(good), 2), "selvane:nargout"));
    EXPECT_TRUE(refused(solve(with(4, mexhost::classscalar(mxSINGLE_CLASS, 1))), "selvane:badArgument"));
    EXPECT_TRUE(refused(solve(with(2, mexhost::shapedarray(mxCELL_CLASS, 5, 2, false))), "selvane:badArgument"));
    {
        std::vector<array> in = inputsof(good);
        mexhost::setsparse(in[3].get(), true);
        EXPECT_TRUE(refused(solve(in), "selvane:badArgument"));
    }
    EXPECT_TRUE(refused(solve(with(1, mexhost::complexvector({1, 2, 3}))), "selvane:sizeMismatch"));
    EXPECT_TRUE(refused(solve(with(4, mexhost::complexmatrix(4, 1, {1, 2, 3, 4}))), "selvane:sizeMismatch"));
    EXPECT_TRUE(refused(solve(with(3, mexhost::complexmatrix(5, 1, {1, 2, 3, 4, 5}))), "selvane:sizeMismatch"));
    EXPECT_TRUE(refused(solve(changed([&](problem &p) { p.b[2] = nan; })), "selvane:notFinite"));
    EXPECT_TRUE(refused(solve(changed([&](problem &p) { p.G[7] = cplx(0, INFINITY); })), "selvane:notFinite"));
    EXPECT_TRUE(refused(solve(changed([&](problem &p) { p.x[0] = 1e308; })), "selvane:notFinite"));
    EXPECT_TRUE(refused(solve(changed([&](problem &p) { p.x[3] = p.y[1]; })), "selvane:nullDenominator"));
    EXPECT_TRUE(refused(solve(changed([&](problem &p) { p.y[4] = p.y[0]; })), "selvane:nullDenominator"));
    // A zero row of G makes a zero row of C: the elimination meets an exactly zero pivot.
    EXPECT_TRUE(refused(solve(changed([&](problem &p) {
                            p.G[2] = 0;
                            p.G[2 + 5] = 0;
                        })),
                        "selvane:singular"));
    // Real inputs are read with zero imaginary parts: the same z as their complex copies.
    problem real = good;
    for (std::vector<cplx> *v : {&real.G, &real.B, &real.b})
        for (cplx &a : *v) a = a.real();
    std::vector<array> realin = inputsof(real);
    for (int i = 2; i < 5; ++i)
        realin[i] = mexhost::realmatrix(5, i == 4 ? 1 : 2, [&] {
            std::vector<double> re;
            for (const cplx &a : mexhost::values(realin[i].get())) re.push_back(a.real());
            return re;
        }());
    const mexhost::callresult a = solve(realin), b = solve(inputsof(real));
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(mexhost::values(a.outputs[0].get()), mexhost::values(b.outputs[0].get()));
}

}  // namespace
