// The pivot search's tie rule on every lane type: a search of lanes side by
// side, its lanes joined and the tail after them, keeps what one plain
// search through the positions in order keeps, the first strictly largest
// magnitude (NaN never winning), over runs full of ties, NaNs and
// infinities that fall anywhere in the lanes.
#include "kernels/cpu.h"
#include "kernels/lanes_avx2.h"
#include "kernels/lanes_avx512.h"
#include "kernels/lanes_sse2.h"
#include "steps/pivots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// As a range routine searches: whole vectors from the first position, their lanes joined, then the tail.
template <typename V>
SELVANE_INLINE candidate lanesearch(const double *mag, int32_t n)
{
    constexpr int W = lanes<V>::n;
    const int32_t body = n / W * W;
    lanebest<V> vb = nobest<V>();
    for (int32_t i = 0; i < body; i += W) consider(vb, load<V>(mag + i), laneindex<V>(i));
    lanebest<double> tb = nobest<double>();
    for (int32_t i = body; i < n; ++i) consider(tb, mag[i], double(i));
    candidate best = nocandidate();
    const candidate folded = acrosslanes(vb);
    consider(best, folded.mag, folded.idx);
    consider(best, tb.mag, int32_t(tb.idx));
    return best;
}

__attribute__((noinline)) candidate search1(const double *m, int32_t n) { return lanesearch<double>(m, n); }
__attribute__((noinline)) candidate search2(const double *m, int32_t n) { return lanesearch<v2>(m, n); }
__attribute__((target("avx2"), noinline)) candidate search4(const double *m, int32_t n) { return lanesearch<v4>(m, n); }
__attribute__((target("avx512f,avx512dq,avx512vl,avx512bw"), noinline)) candidate search8(const double *m, int32_t n)
{
    return lanesearch<v8>(m, n);
}

// The rule written plainly: the first position of the largest magnitude that is not NaN, -1 for none.
int32_t firstlargest(const std::vector<double> &mag)
{
    int32_t at = -1;
    for (int32_t i = 0; i < int32_t(mag.size()); ++i)
        if (!std::isnan(mag[i]) && (at < 0 || mag[i] > mag[size_t(at)])) at = i;
    return at;
}

TEST(Pivots, EveryLaneTypeKeepsTheFirstStrictlyLargest)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        const char *name;
        candidate (*search)(const double *, int32_t);
        bool runs;
    } types[] = {
        {"double", search1, true}, {"v2", search2, true}, {"v4", search4, hasavx2()}, {"v8", search8, hasavx512()}};
    // Magnitudes from a few values, so that ties are the rule: each run a pattern of them, at every length.
    const double values[] = {0.0, 1.0, 2.0, 2.0, nan, inf, 1.0, nan};
    uint32_t seed = 1;
    for (const auto &t : types) {
        if (!t.runs) {
            std::printf("  %s: skipped, this CPU does not run it\n", t.name);
            continue;
        }
        for (int32_t n = 0; n <= 40; ++n)
            for (int pattern = 0; pattern < 60; ++pattern) {
                std::vector<double> mag(static_cast<size_t>(n));
                for (double &m : mag) {
                    seed = seed * 1664525u + 1013904223u;
                    m = values[(seed >> 16) % (pattern < 20 ? 4 : 8)];  // the first patterns without NaN or Inf
                }
                const candidate got = t.search(mag.data(), n);
                const int32_t want = firstlargest(mag);
                ASSERT_EQ(got.idx, want) << t.name << ", n = " << n << ", pattern " << pattern;
                if (want >= 0) {
                    EXPECT_EQ(got.mag, mag[size_t(want)]) << t.name << ", n = " << n;
                }
            }
    }
}

// Joining candidates of disjoint ranges in either order keeps the larger, of equal ones the earlier position;
// no candidate (-1) comes after every position.  (A search keeps no NaN magnitude, so none is joined.)
TEST(Pivots, JoinIsTheSearchInOrder)
{
    const struct {
        candidate a, b;
        int32_t want;
    } cases[] = {
        {{1.0, 3}, {2.0, 7}, 7},
        {{2.0, 3}, {1.0, 7}, 3},
        {{2.0, 3}, {2.0, 7}, 3},
        {{2.0, 7}, {2.0, 3}, 3},
        {nocandidate(), {0.0, 5}, 5},
        {{0.0, 5}, nocandidate(), 5},
        {nocandidate(), nocandidate(), -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(join(c.a, c.b).idx, c.want) << c.a.idx << " and " << c.b.idx;
    }
}

}  // namespace
