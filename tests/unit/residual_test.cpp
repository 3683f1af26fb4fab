// The residual b - C*z of the solvers' engine (cauchysolve with six
// inputs): against the residual computed in binary128 from the same
// generators, within the floor it reports; the same bits on every kernel
// and thread count; its refusals; and the block rule by which the solver
// takes any number of right-hand sides within 32-bit indexing.
#include "gateway/gateways.h"
#include "routines/blocks.h"

#include "mexhost.h"
#include "support/dense.h"
#include "support/reference.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using mexhost::array;
using mexhost::cplx;

struct cauchysystem {
    int n, r, k;
    std::vector<cplx> x, y, G, B, b, z;

    std::vector<array> inputs(bool withz = true) const
    {
        std::vector<array> in;
        in.push_back(mexhost::complexvector(x));
        in.push_back(mexhost::complexvector(y));
        in.push_back(mexhost::complexmatrix(n, r, G));
        in.push_back(mexhost::complexmatrix(n, r, B));
        in.push_back(mexhost::complexmatrix(n, k, b));
        if (withz) in.push_back(mexhost::complexmatrix(n, k, z));
        return in;
    }
};

mexhost::callresult call(const std::vector<array> &in, int nlhs)
{
    std::vector<const mxArray *> p;
    for (const array &a : in) p.push_back(a.get());
    return mexhost::call(cauchysolve, nlhs, p);
}

enum class nodes { circles, close, cancelling, graded };

// x on the unit circle, y turned by pi/n (radius 1.3); "close": y(3) a gap of
// 1e-13 from x(5), so entries of 1e13 meet entries of 1; "cancelling": the
// numerators of the diagonal cancel to rounding (G(i,:) orthogonal to B(i,:));
// "graded": the columns of B graded from 1 to 1e-18, z from 1 to 1e18.
cauchysystem make(nodes kind, int n, int r, int k, uint64_t seed)
{
    dense::source rnd(seed);
    cauchysystem s{n, r, k, {}, {}, {}, {}, {}, {}};
    for (int i = 0; i < n; ++i) {
        s.x.push_back(std::polar(1.0, 2 * M_PI * i / n));
        s.y.push_back(std::polar(1.3, 2 * M_PI * (i + 0.5) / n));
    }
    for (int i = 0; i < n * r; ++i) s.G.push_back(rnd.point());
    for (int i = 0; i < n * r; ++i) s.B.push_back(rnd.point());
    for (int i = 0; i < n * k; ++i) s.b.push_back(rnd.point());
    for (int i = 0; i < n * k; ++i) s.z.push_back(rnd.point());
    if (kind == nodes::close && n > 5) s.y[3] = s.x[5] + cplx(1e-13, -0.7e-13);
    if (kind == nodes::cancelling)
        for (int i = 0; i < n; ++i) {
            cplx gb = 0, bb = 0;
            for (int t = 0; t < r; ++t) {
                gb += s.G[i + t * n] * std::conj(s.B[i + t * n]);
                bb += s.B[i + t * n] * std::conj(s.B[i + t * n]);
            }
            for (int t = 0; t < r; ++t) s.G[i + t * n] -= gb / bb * s.B[i + t * n];
        }
    if (kind == nodes::graded)
        for (int j = 0; j < n; ++j) {
            const double g = std::pow(10.0, -18.0 * j / std::max(n - 1, 1));
            for (int t = 0; t < r; ++t) s.B[j + t * n] *= g;
            for (int l = 0; l < k; ++l) s.z[j + l * n] /= g;
        }
    return s;
}

// Binary128 complex arithmetic: the exact residual to about 1e-34 of the terms.
using quad = __float128;
struct qc {
    quad re, im;
};
qc operator+(qc a, qc b) { return {a.re + b.re, a.im + b.im}; }
qc operator-(qc a, qc b) { return {a.re - b.re, a.im - b.im}; }
qc operator*(qc a, qc b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
qc operator/(qc a, qc b)
{
    const quad d = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}
qc q(cplx a) { return {a.real(), a.imag()}; }
qc conjq(cplx a) { return {a.real(), -a.imag()}; }

struct exact {
    std::vector<qc> res;  // b - C*z
    double norm;          // max_i sum_j |C(i,j)|
};

exact exactresidual(const cauchysystem &s)
{
    const int n = s.n;
    exact e{std::vector<qc>(size_t(n) * s.k), 0.0};
    for (int i = 0; i < n; ++i) {
        std::vector<qc> acc(s.k);
        for (int l = 0; l < s.k; ++l) acc[l] = q(s.b[i + l * n]);
        double rowsum = 0;
        for (int j = 0; j < n; ++j) {
            qc num = {0, 0};
            for (int t = 0; t < s.r; ++t) num = num + q(s.G[i + t * n]) * conjq(s.B[j + t * n]);
            const qc c = num / (q(s.x[i]) - q(s.y[j]));
            rowsum += std::abs(cplx(double(c.re), double(c.im)));
            for (int l = 0; l < s.k; ++l) acc[l] = acc[l] - c * q(s.z[j + l * n]);
        }
        for (int l = 0; l < s.k; ++l) e.res[i + l * n] = acc[l];
        e.norm = std::max(e.norm, rowsum);
    }
    return e;
}

double cabs1(cplx a) { return std::fabs(a.real()) + std::fabs(a.imag()); }

}  // namespace

// Each column's residual is within its reported floor of the exact one
// (plus its final rounding), the floor is far below eps times the
// magnitudes, and the norm is C's.  A residual formed in double, or with
// any entry in double, misses this by many orders on every case.
TEST(Residual, AgreesWithBinary128WithinItsFloor)
{
    const struct {
        nodes kind;
        int n, r, k;
    } cases[] = {
        {nodes::circles, 1, 1, 1},  {nodes::circles, 9, 2, 3},  {nodes::circles, 61, 4, 1},
        {nodes::circles, 40, 0, 2}, {nodes::close, 30, 2, 2},   {nodes::cancelling, 45, 3, 1},
        {nodes::graded, 50, 2, 2},  {nodes::circles, 33, 7, 5},
    };
    uint64_t seed = 40;
    for (const auto &c : cases) {
        const cauchysystem s = make(c.kind, c.n, c.r, c.k, seed++);
        const mexhost::callresult out = call(s.inputs(), 3);
        ASSERT_TRUE(out.ok()) << out.error;
        EXPECT_EQ(scratch::boundtrouble(out, 0), "") << "n = " << c.n;
        EXPECT_EQ(out.leftblocks, 0);
        const std::vector<cplx> res = mexhost::values(out.outputs[0].get());
        const std::vector<cplx> floor = mexhost::values(out.outputs[1].get());
        const double norm = mexhost::values(out.outputs[2].get())[0].real();
        const exact e = exactresidual(s);
        ASSERT_EQ(floor.size(), size_t(c.k));
        for (int l = 0; l < c.k; ++l) {
            double worst = 0, scale = 0;
            for (int i = 0; i < c.n; ++i) {
                const qc want = e.res[i + l * c.n];
                const cplx got = res[i + l * c.n];
                const double gap =
                    std::abs(cplx(double(quad(got.real()) - want.re), double(quad(got.imag()) - want.im)));
                const double wantabs = std::abs(cplx(double(want.re), double(want.im)));
                worst = std::max(worst, gap - 0x1p-53 * wantabs * 1.5);
                scale = std::max(scale, cabs1(s.b[i + l * c.n]));
            }
            for (int j = 0; j < c.n; ++j) scale = std::max(scale, norm * cabs1(s.z[j + l * c.n]));
            EXPECT_LE(worst, floor[l].real()) << "case n = " << c.n << ", column " << l;
            EXPECT_LT(floor[l].real(), 1e-20 * scale * (c.kind == nodes::close ? 1e13 : 1.0)) << "n = " << c.n;
        }
        EXPECT_NEAR(norm, e.norm, 1e-13 * e.norm) << "n = " << c.n;
    }
}

// Rows in the lanes and shares of rows among a team: the reference's bits on every path.
TEST(Residual, SameBitsOnEveryKernelAndThreadCount)
{
    reference::savedenvironment saved;
    const cauchysystem s = make(nodes::close, 203, 3, 2, 77);
    std::vector<cplx> want[3];
    bool first = true;
    for (const char *k : reference::everykernel())
        for (const char *t : {"1", "2", "5"}) {
            setenv("SELVANE_KERNEL", k, 1);
            setenv("SELVANE_NUM_THREADS", t, 1);
            const mexhost::callresult out = call(s.inputs(), 3);
            ASSERT_TRUE(out.ok()) << out.error;
            for (int o = 0; o < 3; ++o) {
                const std::vector<cplx> v = mexhost::values(out.outputs[o].get());
                if (first) want[o] = v;
                for (size_t i = 0; i < v.size(); ++i) {
                    ASSERT_EQ(std::memcmp(&v[i], &want[o][i], sizeof(cplx)), 0)
                        << k << ", " << t << " threads, output " << o << ", element " << i;
                }
            }
            first = false;
        }
}

TEST(Residual, RefusesEachFaultWithItsIdentifier)
{
    const cauchysystem good = make(nodes::circles, 6, 2, 2, 5);
    auto refusal = [](const mexhost::callresult &r) { return r.ok() ? std::string("(none)") : r.identifier; };
    auto with = [&](int i, array a) {
        std::vector<array> in = good.inputs();
        in[i] = std::move(a);
        return in;
    };
    std::vector<array> seven = good.inputs();
    seven.push_back(mexhost::realscalar(1));
    EXPECT_EQ(refusal(call(seven, 1)), "selvane:nargin");
    EXPECT_EQ(refusal(call(good.inputs(), 4)), "selvane:nargout");
    const std::vector<cplx> ones(6, 1.0);
    EXPECT_EQ(refusal(call(with(5, mexhost::complexmatrix(6, 1, ones)), 1)), "selvane:sizeMismatch");
    EXPECT_EQ(refusal(call(with(5, mexhost::classscalar(mxSINGLE_CLASS, 1)), 1)), "selvane:badArgument");
    cauchysystem nan = good;
    nan.z[3] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(refusal(call(nan.inputs(), 1)), "selvane:notFinite");
    cauchysystem equal = good;
    equal.x[2] = equal.y[4];
    // Raised from inside the routine, after the outputs asked for exist: nothing left behind, whatever nlhs.
    for (int nlhs = 0; nlhs <= 3; ++nlhs) {
        const mexhost::callresult r = call(equal.inputs(), nlhs);
        EXPECT_EQ(refusal(r), "selvane:nullDenominator") << nlhs << " outputs";
        EXPECT_EQ(r.leftblocks, 0) << nlhs << " outputs";
        EXPECT_EQ(r.leftarrays, 0) << nlhs << " outputs";
    }
    // The messages name no function: the host (Octave) adds the MEX-file's, the solvers their own.
    const mexhost::callresult m = call(with(5, mexhost::complexmatrix(6, 1, ones)), 1);
    EXPECT_EQ(m.error.find("cauchysolve"), std::string::npos) << m.error;
}

// The solver's blocks of right-hand sides: at most n columns, and each block's
// working matrix (2n rows on r+kb generator columns) within 2^31-1 entries;
// 0 only where not one column fits, which the gateway refuses.
TEST(Residual, SolverBlocksFitThirtyTwoBitIndexing)
{
    const struct {
        int64_t n, r, k, want;
    } cases[] = {
        {2, 2, 46341, 2},         {1, 1, 1, 1},
        {1000, 4, 3, 3},          {1000, 4, 5000, 1000},
        {40000, 2, 40000, 26841}, {40000, 26842, 1, 1},
        {40000, 26843, 1, 0},     {1073741823, 0, 1, 1},
        {1073741824, 0, 1, 0},    {30000, 3, 1000000, 30000},
    };
    for (const auto &c : cases) {
        const int32_t kb = solveblock(c.n, c.r, c.k);
        EXPECT_EQ(kb, c.want) << c.n << ", " << c.r << ", " << c.k;
        if (kb > 0) {
            EXPECT_LE(2 * c.n * (c.r + kb), int64_t(INT32_MAX));
        }
        if (kb > 0 && kb < std::min(c.n, c.k)) {
            EXPECT_GT(2 * c.n * (c.r + kb + 1), int64_t(INT32_MAX));
        }
    }
}

// n = 2 with 46341 right-hand sides, once refused for 32-bit indexing: solved in blocks.
TEST(Residual, ManyRightHandSidesSolvedInBlocks)
{
    const int n = 2, k = 46341;
    cauchysystem s = make(nodes::circles, n, 2, k, 3);
    std::vector<array> in = s.inputs(false);
    const mexhost::callresult out = call(in, 1);
    ASSERT_TRUE(out.ok()) << out.error;
    const std::vector<cplx> z = mexhost::values(out.outputs[0].get());
    ASSERT_EQ(z.size(), size_t(n) * k);
    cplx C[2][2];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            cplx num = 0;
            for (int t = 0; t < 2; ++t) num += s.G[i + t * n] * std::conj(s.B[j + t * n]);
            C[i][j] = num / (s.x[i] - s.y[j]);
        }
    double worst = 0;
    for (int l = 0; l < k; l += 997) {
        for (int i = 0; i < 2; ++i) {
            const cplx r = s.b[i + l * n] - C[i][0] * z[l * n] - C[i][1] * z[1 + l * n];
            worst = std::max(worst, std::abs(r) / std::abs(s.b[i + l * n]));
        }
    }
    EXPECT_LT(worst, 1e-13);
}
