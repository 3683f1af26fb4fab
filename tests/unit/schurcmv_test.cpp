// The Schur complement of a leading -I block: worked example, errors, scratch.
#include "routines/schur.h"

#include "mexhost.h"
#include "support/dense.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Split complex generators of one mode-1 call, with real parts only unless set.
struct mvcase {
    int32_t n1, n2, n3;
    std::vector<double> xre, xim, yre, yim, Gre, Gim, Bre, Bim;
    int32_t dimsG[2], dimsB[2];

    mexhost::callresult run()
    {
        return mexhost::run([&] {
            schurcmv(n1, n2, xre.data(), xim.data(), yre.data(), yim.data(), Gre.data(), Gim.data(), Bre.data(),
                     Bim.data(), dimsG, dimsB, n3);
        });
    }
};

// The worked example: n1 = n2 = n3 = 1, x = (0, 2), y = (1, 3), G = B = (1, 1)'.
mvcase example() { return {1, 1, 1, {0, 2}, {0, 0}, {1, 3}, {0, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 0}, {2, 1}, {2, 1}}; }

TEST(Schurcmv, WorkedExample)
{
    mvcase c = example();
    mexhost::callresult r = c.run();
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(c.Gre, (std::vector<double>{1, 2}));
    EXPECT_EQ(c.Bre[0], 1.0);
    EXPECT_DOUBLE_EQ(c.Bre[1], 2.0 / 3.0);
    EXPECT_EQ(c.Gim, (std::vector<double>{0, 0}));
    // The new C22 is -4/3 = C22 + C21*C12 = -1 + 1*(-1/3).
    EXPECT_DOUBLE_EQ(c.Gre[1] * c.Bre[1] / (c.xre[1] - c.yre[1]), -4.0 / 3.0);
}

// Scratch stays within a few vectors of length n1+n2+n3 (and a little per
// thread) and is all given back, whatever the sizes; how it is cut into
// blocks is the routine's choice.
TEST(Schurcmv, ScratchIsBoundedAndGivenBack)
{
    const dense::mode1shape shapes[] = {
        // n1 n2 n3  r  rB padG padB seed
        {1, 1, 1, 2, 2, 0, 0, 1},     {0, 5, 3, 2, 2, 0, 0, 2},   {7, 0, 0, 2, 3, 0, 0, 3},
        {40, 130, 90, 3, 3, 2, 1, 4}, {150, 3, 2, 2, 2, 0, 0, 5},
    };
    for (const dense::mode1shape &s : shapes) {
        const dense::generators c = dense::mode1case(s);
        dense::split a(c);
        mexhost::callresult r = mexhost::run([&] {
            schurcmv(s.n1, s.n2, a.xre.data(), a.xim.data(), a.yre.data(), a.yim.data(), a.Gre.data(), a.Gim.data(),
                     a.Bre.data(), a.Bim.data(), a.dimsG, a.dimsB, s.n3);
        });
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(scratch::trouble(r, int64_t(s.n1) + s.n2 + s.n3), "") << "seed " << s.seed;
    }
}

TEST(Schurcmv, NodeCoincidencesWhereEntriesAreEvaluated)
{
    struct {
        double x0, x1, y0, y1;
        int32_t r;
        bool raises;
    } cases[] = {
        {0, 1, 1, 3, 1, true},   // x_1 = y_0: column entry C(1,0)
        {0, 2, 1, 0, 1, true},   // x_0 = y_1: row entry C(0,1)
        {1, 2, 1, 3, 1, false},  // x_0 = y_0: inside the -I block, never compared
        {0, 3, 1, 3, 1, false},  // x_1 = y_1: inside C22, never compared
        {0, 1, 1, 3, 0, true},   // r = 0 still compares the nodes
    };
    for (auto &k : cases) {
        mvcase c = example();
        c.xre = {k.x0, k.x1};
        c.yre = {k.y0, k.y1};
        c.dimsG[1] = c.dimsB[1] = k.r;
        mexhost::callresult r = c.run();
        EXPECT_EQ(r.error, k.raises ? "Null denominator" : "") << k.x0 << k.x1 << k.y0 << k.y1;
        // The routine gives its scratch back before it raises.
        EXPECT_EQ(scratch::trouble(r, 3), "");
    }
}

// Rows [from, to) of a generator with ld rows, in columns [0, cols), compared exactly.
bool samerows(const std::vector<dense::cplx> &a, const std::vector<dense::cplx> &b, int ld, int from, int to, int cols)
{
    for (int k = 0; k < cols; ++k)
        for (int i = from; i < to; ++i)
            if (a[i + k * ld] != b[i + k * ld]) return false;
    return true;
}

// Random valid cases: the output generators describe C22 + C21*C12 as the
// dense elimination of the -I block gives it, and nothing outside rows n1..
// of G and B (within their first r columns) changes.
TEST(Schurcmv, OutputGeneratorsDescribeTheDenseSchurComplement)
{
    const dense::mode1shape shapes[] = {
        // n1 n2 n3  r  rB padG padB seed
        {3, 4, 5, 2, 2, 0, 0, 1}, {5, 3, 2, 4, 6, 2, 3, 2},  // B wider than G, leading dimensions padded
        {6, 5, 4, 3, 5, 3, 2, 3}, {2, 2, 2, 4, 4, 0, 0, 4},
        {1, 3, 3, 1, 1, 0, 0, 5},                            // r = 1: the leading row of G solved from B's
        {1, 4, 2, 1, 3, 1, 1, 6}, {0, 3, 4, 1, 2, 1, 0, 7},  // n1 = 0: nothing to eliminate
        {4, 0, 3, 3, 3, 0, 1, 8},                            // n2 = 0: only B changes
        {4, 3, 0, 3, 4, 1, 1, 9},                            // n3 = 0: only G changes
    };
    for (const dense::mode1shape &s : shapes) {
        SCOPED_TRACE("seed " + std::to_string(s.seed));
        const dense::generators in = dense::mode1case(s);
        dense::split a(in);
        mexhost::callresult r = mexhost::run([&] {
            schurcmv(s.n1, s.n2, a.xre.data(), a.xim.data(), a.yre.data(), a.yim.data(), a.Gre.data(), a.Gim.data(),
                     a.Bre.data(), a.Bim.data(), a.dimsG, a.dimsB, s.n3);
        });
        ASSERT_TRUE(r.ok()) << r.error;
        const dense::generators out = a.joined();

        dense::elimination e = dense::eliminate(dense::mode1matrix(in, s.n1, s.n2, s.n3), s.n1, 0, 0, false);
        EXPECT_LT(dense::relativegap(out, s.n1, s.n1, e.a, s.n1, s.n1, s.n2, s.n3), 1e-10);

        EXPECT_EQ(out.x, in.x);
        EXPECT_EQ(out.y, in.y);
        EXPECT_TRUE(samerows(out.G, in.G, in.ldG, 0, s.n1, s.r));
        EXPECT_TRUE(samerows(out.G, in.G, in.ldG, s.n1 + s.n2, in.ldG, s.r));
        EXPECT_TRUE(samerows(out.B, in.B, in.ldB, 0, s.n1, s.rB));
        EXPECT_TRUE(samerows(out.B, in.B, in.ldB, s.n1 + s.n3, in.ldB, s.rB));
        std::vector<dense::cplx> extra(out.B.begin() + s.r * in.ldB, out.B.end());
        EXPECT_EQ(extra, std::vector<dense::cplx>(in.B.begin() + s.r * in.ldB, in.B.end()));
        if (s.n2 == 0) {
            EXPECT_EQ(out.G, in.G);
        }
        if (s.n3 == 0) {
            EXPECT_EQ(out.B, in.B);
        }
    }
}

}  // namespace
