// Entry evaluation and the shared complex operations, checked bit for bit.
#include "steps/lanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// One-row, one-column generators held in vectors.
struct pair {
    std::vector<double> xre, xim, yre, yim, Gre, Gim, Bre, Bim;
    int32_t dimsG[2], dimsB[2];

    pair(cval x, cval y, std::vector<cval> g, std::vector<cval> b)
        : xre{x.re}, xim{x.im}, yre{y.re}, yim{y.im}, dimsG{1, static_cast<int32_t>(g.size())},
          dimsB{1, static_cast<int32_t>(b.size())}
    {
        for (cval v : g) {
            Gre.push_back(v.re);
            Gim.push_back(v.im);
        }
        for (cval v : b) {
            Bre.push_back(v.re);
            Bim.push_back(v.im);
        }
        Gre.push_back(0);
        Gim.push_back(0);
        Bre.push_back(0);
        Bim.push_back(0);  // never empty
    }
    generators gen()
    {
        return makegenerators(xre.data(), xim.data(), yre.data(), yim.data(), Gre.data(), Gim.data(), Bre.data(),
                              Bim.data(), dimsG, dimsB);
    }
};

// C(0,0) of p, and "Null denominator" where its nodes are equal (the call then ends in that error).
std::string entry(pair &p, cval &out)
{
    bool zero = false;
    out = cauchyentry(p.gen(), 0, 0, zero);
    return zero ? "Null denominator" : "";
}

TEST(Generators, WorkedExampleIsExact)
{
    pair p({2, 1}, {1, 0}, {{1, 2}}, {{3, -1}});
    cval e{};
    ASSERT_EQ(entry(p, e), "");
    EXPECT_EQ(e.re, 4.0);
    EXPECT_EQ(e.im, 3.0);
}

TEST(Generators, EqualNodesAreRefusedWhateverTheInnerProduct)
{
    struct {
        cval x, y;
        size_t r;
    } cases[] = {
        {{5, 0}, {5, 0}, 1},
        {{5, 0}, {5, 0}, 0},     // r = 0: the sum is zero, the nodes still count
        {{-0.0, 0}, {0, 0}, 1},  // -0 - 0 is -0, still zero
        {{1, -0.0}, {1, 0.0}, 2},
    };
    for (auto &k : cases) {
        pair p(k.x, k.y, std::vector<cval>(k.r, {1, 1}), std::vector<cval>(k.r, {1, 1}));
        cval e{};
        EXPECT_EQ(entry(p, e), "Null denominator");
    }
}

TEST(Generators, OnlyExactZeroDenominatorsAreRefused)
{
    cval e{};
    pair tiny({1e-200, 0}, {0, 0}, {{1, 0}}, {{1, 0}});  // |d|^2 underflows: w = +Inf
    ASSERT_EQ(entry(tiny, e), "");
    EXPECT_TRUE(std::isinf(e.re) || std::isnan(e.re));

    pair nan({std::nan(""), 0}, {0, 0}, {{1, 0}}, {{1, 0}});
    ASSERT_EQ(entry(nan, e), "");
    EXPECT_TRUE(std::isnan(e.re) && std::isnan(e.im));

    pair empty({2, 0}, {1, 0}, {}, {});  // r = 0: zero entry
    ASSERT_EQ(entry(empty, e), "");
    EXPECT_EQ(e.re, 0.0);
    EXPECT_EQ(e.im, 0.0);
}

TEST(Generators, ColumnsOfBPastRDoNotCount)
{
    pair a({2, 1}, {1, 0}, {{1, 2}}, {{3, -1}, {7, 7}});
    a.dimsG[1] = 1;  // r = 1 although B has two columns
    cval e{};
    ASSERT_EQ(entry(a, e), "");
    EXPECT_EQ(e.re, 4.0);
    EXPECT_EQ(e.im, 3.0);
}

TEST(Generators, SharedOperations)
{
    EXPECT_EQ(cabs1({-3, 4}), 7.0);
    EXPECT_TRUE(std::isnan(cabs1({std::nan(""), 0})));
    EXPECT_EQ(pivrecip({0, 0}), std::numeric_limits<double>::infinity());
    cval q = cquot({4, 3}, {1, 1}, pivrecip({1, 1}));  // (4+3i)/(1+i) = 3.5 - 0.5i
    EXPECT_EQ(q.re, 3.5);
    EXPECT_EQ(q.im, -0.5);
    cval m = cmul({1, 2}, {3, -1});  // 5 + 5i
    EXPECT_EQ(m.re, 5.0);
    EXPECT_EQ(m.im, 5.0);
    cval c = cmulconj({1, 2}, {3, -1});  // (1-2i)(3-i) = 1 - 7i
    EXPECT_EQ(c.re, 1.0);
    EXPECT_EQ(c.im, -7.0);
    EXPECT_TRUE(iszero({0.0, -0.0}));
    EXPECT_FALSE(iszero({std::nan(""), 0.0}));
    EXPECT_EQ(pivrecip({3, 4}), 1.0 / 25.0);
}

}  // namespace
