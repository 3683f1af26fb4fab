// The Schur complement of a leading -I block: worked example, errors, storage.
#include "schur.h"

#include "mexhost.h"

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
            schurcmv(n1, n2, xre.data(), xim.data(), yre.data(), yim.data(), Gre.data(), Gim.data(),
                     Bre.data(), Bim.data(), dimsG, dimsB, n3);
        });
    }
};

// The worked example: n1 = n2 = n3 = 1, x = (0, 2), y = (1, 3), G = B = (1, 1)'.
mvcase example()
{
    return {1, 1, 1, {0, 2}, {0, 0}, {1, 3}, {0, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 0}, {2, 1}, {2, 1}};
}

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

TEST(Schurcmv, StorageIsTakenAndReleasedInOrder)
{
    mvcase c = example();
    mexhost::callresult r = c.run();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.leftblocks, 0);
    ASSERT_EQ(r.log.size(), 8u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(r.log[i].alloc);
        EXPECT_EQ(r.log[i].count, 2u);
        EXPECT_EQ(r.log[i].size, 8u);
        EXPECT_FALSE(r.log[4 + i].alloc);
        EXPECT_EQ(r.log[4 + i].block, r.log[i].block);
    }
}

TEST(Schurcmv, NodeCoincidencesWhereEntriesAreEvaluated)
{
    struct { double x0, x1, y0, y1; int32_t r; bool raises; } cases[] = {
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
        EXPECT_EQ(r.leftblocks, k.raises ? 4 : 0);  // the host reclaims what an error left
    }
}

}  // namespace
