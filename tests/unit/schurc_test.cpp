// Mode 0: the elimination of the leading block of the working matrix, checked
// against dense Gaussian elimination and on exact small cases.
#include "routines/schur.h"

#include "mexhost.h"
#include "support/dense.h"
#include "support/reference.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using dense::cplx;

const double eps = 0x1p-52;
const double nan = std::numeric_limits<double>::quiet_NaN();

struct outcome {
    mexhost::callresult call;
    double flag;
};

outcome runschurc(dense::split &a, int32_t n1, int32_t n2, int32_t pivot)
{
    double flag = -1;
    mexhost::callresult r = mexhost::run([&] {
        schurc(n1, n2, a.xre.data(), a.xim.data(), a.yre.data(), a.yim.data(), a.Gre.data(), a.Gim.data(), a.Bre.data(),
               a.Bim.data(), a.dimsG, a.dimsB, pivot, &flag);
    });
    return {std::move(r), flag};
}

// Generators given row by row count: G has x.size() rows, B y.size() rows.
dense::generators handcase(std::vector<cplx> x, std::vector<cplx> y, std::vector<cplx> G, std::vector<cplx> B)
{
    dense::generators c;
    c.ldG = static_cast<int>(x.size());
    c.ldB = static_cast<int>(y.size());
    c.r = static_cast<int>(G.size()) / c.ldG;
    c.rB = static_cast<int>(B.size()) / c.ldB;
    c.x = std::move(x);
    c.y = std::move(y);
    c.G = std::move(G);
    c.B = std::move(B);
    return c;
}

bool samerow(const std::vector<cplx> &a, const std::vector<cplx> &b, int ld, int cols, int i)
{
    for (int k = 0; k < cols; ++k)
        if (a[i + k * ld] != b[i + k * ld]) return false;
    return true;
}

bool isnanrow(const std::vector<cplx> &a, int ld, int cols, int i)
{
    for (int k = 0; k < cols; ++k)
        if (!std::isnan(a[i + k * ld].real()) || !std::isnan(a[i + k * ld].imag())) return false;
    return true;
}

// Scratch within a few vectors of length n1+n2 (and a little per thread),
// all of it given back; how it is cut into blocks is the routine's choice.
void expectscratch(const mexhost::callresult &r, int n1, int n2)
{
    EXPECT_EQ(scratch::trouble(r, int64_t(n1) + n2), "");
}

// Runs schurc on in and requires exactly the given flag, x, G and B, y
// unchanged and the scratch released.
void expectexact(const dense::generators &in, int n1, int n2, int pivot, double flag, const std::vector<cplx> &x,
                 const std::vector<cplx> &G, const std::vector<cplx> &B)
{
    dense::split a(in);
    outcome o = runschurc(a, n1, n2, pivot);
    ASSERT_TRUE(o.call.ok()) << o.call.error;
    EXPECT_EQ(o.flag, flag);
    const dense::generators out = a.joined();
    EXPECT_EQ(out.x, x);
    EXPECT_EQ(out.y, in.y);
    EXPECT_EQ(out.G, G);
    EXPECT_EQ(out.B, B);
    expectscratch(o.call, n1, n2);
}

// ---------------------------------------------------------------------------
// Dense cross-check

// What the pivot choices of a dense elimination did, step by step.
// A row "has moved" when the position it sits at is not its own.
struct interchanges {
    bool leadingfresh = false;   // a middle row in its own place replaced a unit pivot
    bool leadingagain = false;   // ... a top row that had moved there did
    bool trailingfresh = false;  // a trailing interchange with a row in its own place
    bool trailingagain = false;  // ... with a row that had moved
    bool stayedmoved = false;    // no trailing interchange, the pivot row having moved

    void operator|=(const interchanges &o)
    {
        leadingfresh |= o.leadingfresh;
        leadingagain |= o.leadingagain;
        trailingfresh |= o.trailingfresh;
        trailingagain |= o.trailingagain;
        stayedmoved |= o.stayedmoved;
    }
};

interchanges whathappened(const dense::elimination &e, int n1)
{
    interchanges h;
    std::vector<int> row;
    for (size_t i = 0; i < e.row.size(); ++i) row.push_back(static_cast<int>(i));
    for (int s = 0; s < static_cast<int>(e.chosen.size()); ++s) {
        const int f = e.chosen[s];
        const bool moved = row[f] != f;
        if (f > s && s < n1) (moved ? h.leadingagain : h.leadingfresh) = true;
        if (f > s && s >= n1) (moved ? h.trailingagain : h.trailingfresh) = true;
        if (f == s && s >= n1 && moved) h.stayedmoved = true;
        std::swap(row[s], row[f]);
    }
    return h;
}

struct densecase {
    dense::mode0shape shape;
    int pivot;
};

// Every case: the bottom rows and right columns of the output describe the
// Schur complement of the dense leading block; the rows moved as the dense
// elimination moved them; nothing else was written.
TEST(Schurc, OutputGeneratorsDescribeTheDenseSchurComplement)
{
    const densecase cases[] = {
        // n1 n2  r rB padG padB midscale seed   pivot
        {{3, 3, 3, 3, 0, 0, 1.0, 1}, 0}, {{3, 3, 3, 3, 0, 0, 1.0, 1}, 1},
        {{4, 3, 3, 3, 0, 0, 8.0, 5}, 1},  // middle entries above 1: leading interchanges
        {{4, 4, 4, 6, 2, 3, 3.0, 4}, 1},  // rB > r, padded leading dimensions
        {{5, 4, 4, 4, 1, 0, 1.5, 7}, 1}, {{5, 4, 4, 4, 1, 0, 1.5, 7}, 0},
        {{3, 5, 5, 5, 0, 2, 1.2, 6}, 1}, {{2, 3, 2, 2, 0, 0, 1.5, 6}, 1},  // r = 2
        {{2, 3, 2, 3, 1, 1, 1.0, 3}, 0}, {{3, 1, 3, 3, 0, 0, 6.0, 1}, 1},  // n2 = 1: one trailing step
        {{3, 0, 3, 4, 0, 0, 1.0, 1}, 1},                                   // n2 = 0: no trailing step
        {{0, 4, 3, 3, 0, 0, 1.0, 7}, 1},                                   // n1 = 0: exact sizes, no right columns
        {{6, 5, 4, 5, 2, 2, 3.0, 4}, 1},
    };
    interchanges seen;
    for (const densecase &k : cases) {
        const dense::mode0shape &s = k.shape;
        SCOPED_TRACE("seed " + std::to_string(s.seed) + " pivot " + std::to_string(k.pivot));
        const int lead = s.n1 + s.n2;
        const dense::generators in = dense::mode0case(s);
        dense::split a(in);
        outcome o = runschurc(a, s.n1, s.n2, k.pivot);
        ASSERT_TRUE(o.call.ok()) << o.call.error;
        EXPECT_EQ(o.flag, 0.0);
        expectscratch(o.call, s.n1, s.n2);
        const dense::generators out = a.joined();

        const dense::elimination e =
            dense::eliminate(dense::mode0matrix(in, s.n1, s.n2), lead, s.n1, s.n2, k.pivot != 0);
        EXPECT_LT(dense::relativegap(out, lead, lead, e.a, lead, lead, s.n2, s.n1), 1e-10);

        for (int i = 0; i < static_cast<int>(in.x.size()); ++i) EXPECT_EQ(out.x[i], in.x[e.row[i]]) << i;
        EXPECT_EQ(out.y, in.y);
        for (int i = s.n1 + 2 * s.n2; i < in.ldG; ++i) EXPECT_TRUE(samerow(out.G, in.G, in.ldG, s.r, i));
        for (int j = 2 * s.n1 + s.n2; j < in.ldB; ++j) EXPECT_TRUE(samerow(out.B, in.B, in.ldB, s.rB, j));
        if (s.n2 == 0) {
            EXPECT_EQ(out.G, in.G);
            EXPECT_EQ(out.B, in.B);
        }
        seen |= whathappened(e, s.n1);
    }
    // The table must keep exercising every way of building a pivot row.
    EXPECT_TRUE(seen.leadingfresh);
    EXPECT_TRUE(seen.leadingagain);
    EXPECT_TRUE(seen.trailingfresh);
    EXPECT_TRUE(seen.trailingagain);
    EXPECT_TRUE(seen.stayedmoved);
}

// Columns of B past r take part in no entry but are updated like the others:
// copies of the first columns come back equal to them.
TEST(Schurc, ColumnsOfBPastRAreUpdatedLikeTheFirst)
{
    dense::generators in = dense::mode0case({3, 3, 3, 5, 1, 1, 2.0, 31});
    for (int j = 0; j < in.ldB; ++j) {
        in.b(j, 3) = in.b(j, 0);
        in.b(j, 4) = in.b(j, 2);
    }
    dense::split a(in);
    ASSERT_TRUE(runschurc(a, 3, 3, 1).call.ok());
    const dense::generators out = a.joined();
    for (int j = 0; j < in.ldB; ++j) {
        EXPECT_EQ(out.b(j, 3), out.b(j, 0)) << j;
        EXPECT_EQ(out.b(j, 4), out.b(j, 2)) << j;
    }
    EXPECT_NE(out.B, in.B);
}

// ---------------------------------------------------------------------------
// Exact small cases (r = 1 admits no valid case with all blocks present, so
// these check the arithmetic, not a Schur complement)

// n1 = n2 = 1: x = (3, 1, 2), y = (0, 2, 0.5), G = (1, 1, 1)', B = (2, 1, 1)'.
dense::generators oneandone() { return handcase({3, 1, 2}, {0, 2, 0.5}, {1, 1, 1}, {2, 1, 1}); }

TEST(Schurc, OneLeadingAndOneTrailingStepByHand)
{
    struct {
        int pivot;
        std::vector<cplx> x, G, B;
    } cases[] = {
        // Unit pivot; trailing pivot -2 from the carried diagonal, bottom
        // multiplier 1/p = -0.5.
        {0, {3, 1, 2}, {1, -1, 0.5}, {2, -1, 2}},
        // Middle entry 2 replaces the unit pivot; the moved top row is the
        // trailing pivot row and brings its carried right-column entry -1.
        {1, {1, 3, 2}, {1, 0.5, 0.5}, {2, 1, 0}},
    };
    for (auto &k : cases) expectexact(oneandone(), 1, 1, k.pivot, 0.0, k.x, k.G, k.B);
}

TEST(Schurc, WithoutTrailingStepsOnlyBIsRewrittenAndKeepsItsValues)
{
    const dense::generators in = handcase({{0.5, 1}, {-2, 0.25}}, {{0.5, 1}, {-2, 0.25}, {3, 3}, {-1, 4}},
                                          {{1, -2}, {0.75, 0.5}}, {{2, 1}, {-1, 3}, {0.5, 0.5}, {7, -1}});
    expectexact(in, 2, 0, 1, 0.0, in.x, in.G, in.B);
}

// n1 = 0, n2 = 2, pivot on: step 0 interchanges the middle rows (pivot 1);
// step 1's pivot c is the moved row's entry in column 1.  Its magnitude
// against maxpiv * eps = eps decides the stop.
// x = (5, 1, 2, 4), y = (0, 4), G = (c, 1, 3, 5)', B = (1, 1)'.
dense::generators twotrailing(cplx c) { return handcase({5, 1, 2, 4}, {0, 4}, {c, 1, 3, 5}, {1, 1}); }

TEST(Schurc, SmallPivotTestIsStrict)
{
    struct {
        cplx c;
        double flag;
        std::vector<cplx> G;
    } cases[] = {
        {eps, 0, {1, eps, 3, 4}},                                // exactly maxpiv * eps: goes on
        {{eps / 2, eps / 2}, 0, {1, {eps / 2, eps / 2}, 3, 4}},  // |re|+|im| = eps, modulus below it
        {eps / 2, 1, {1, eps / 2, 2, 5}},                        // below: stops after step 0
    };
    // The scratch blocks are released after a stop as well.
    for (auto &k : cases) {
        const dense::generators in = twotrailing(k.c);
        expectexact(in, 0, 2, 1, k.flag, {1, 5, 2, 4}, k.G, in.B);
    }
}

TEST(Schurc, FirstTrailingStepNeverStopsEvenOnAZeroPivot)
{
    // Without pivoting step 0's pivot is the middle diagonal, exactly zero:
    // its multipliers, and everything they reach, are NaN; no stop follows.
    const dense::generators in = twotrailing(0.5);
    dense::split a(in);
    outcome o = runschurc(a, 0, 2, 0);
    ASSERT_TRUE(o.call.ok()) << o.call.error;
    EXPECT_EQ(o.flag, 0.0);
    const dense::generators out = a.joined();
    EXPECT_EQ(out.x, in.x);
    EXPECT_TRUE(samerow(out.G, in.G, 4, 1, 0));
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(isnanrow(out.G, 4, 1, i)) << i;
    EXPECT_EQ(out.B[0], in.B[0]);
    EXPECT_TRUE(isnanrow(out.B, 2, 1, 1));
    expectscratch(o.call, 0, 2);
}

// ---------------------------------------------------------------------------
// Pivot search: ties, NaN, bottom rows, the pivot switch

// n1 = 1, n2 = 2, r = 2, with G rows (0,1), (g1,0), (a2,h2), (1,1), (1,1)
// and B rows (1,0), (0,4), (1,1), (1,1); x = (5, 1, 4, 3, 6), y = (0, 3, 6, 8).
// Leading step: middle entries g1 and a2/4 against the unit pivot.  Without a
// leading interchange the trailing step 0 weighs -2*g1 (carried diagonal)
// against 4*h2 (row 2), with bottom row 3 joining at 1.
dense::generators searchcase(cplx g1, cplx a2, cplx h2)
{
    return handcase({5, 1, 4, 3, 6}, {0, 3, 6, 8}, {0, g1, a2, 1, 1, 1, 0, h2, 1, 1}, {1, 0, 1, 1, 0, 4, 1, 1});
}

TEST(Schurc, PivotSearchTiesNaNAndBottomRows)
{
    const double none = 0;  // x[1] not checked
    struct {
        const char *what;
        cplx g1, a2, h2;
        int pivot;
        double x0, x1;  // nodes that end at positions 0 and 1
    } cases[] = {
        {"middle entry of magnitude 1 keeps the unit pivot", {0.5, 0.5}, 0, 0, 1, 5, none},
        {"equal magnitudes above 1: the earlier row", 2, {0, 8}, 0, 1, 1, none},
        {"a larger later row wins", 1.5, 12, 0, 1, 4, none},
        {"NaN never wins (leading)", nan, 8, 0, 1, 4, none},
        {"NaN after the winner", 2, nan, 0, 1, 1, none},
        {"pivot off: no leading interchange", 3, 12, 0, 0, 5, 1},
        {"trailing: equal to the diagonal, no interchange", 0.5, 0, {0, 0.25}, 1, 5, 1},
        {"trailing: larger middle row wins", 0.5, 0, 0.5, 1, 5, 4},
        {"trailing: a bottom row never wins", 0.125, 0, 1.0 / 32, 1, 5, 1},
        {"trailing: NaN on the diagonal keeps its row", nan, 0, 0.5, 1, 5, 1},
        {"trailing: NaN below never wins", 0.5, 0, nan, 1, 5, 1},
        {"pivot off: no trailing interchange", 0.5, 0, 0.5, 0, 5, 1},
    };
    for (auto &k : cases) {
        SCOPED_TRACE(k.what);
        const dense::generators in = searchcase(k.g1, k.a2, k.h2);
        dense::split a(in);
        outcome o = runschurc(a, 1, 2, k.pivot);
        ASSERT_TRUE(o.call.ok()) << o.call.error;  // a later stop would not hide these choices
        EXPECT_EQ(a.xre[0], k.x0);
        if (k.x1 != none) {
            EXPECT_EQ(a.xre[1], k.x1);
        }
        EXPECT_EQ(a.xre[3], 3.0);  // bottom rows stay
        EXPECT_EQ(a.xre[4], 6.0);
    }
}

// ---------------------------------------------------------------------------
// Small-pivot stop after complete steps

// Scaling centre column n1 makes trailing step 0's pivot 1e24 times larger
// and leaves the later pivots as they were (the carried unit of bottom row 0
// is no generator entry and keeps the case valid), so step 1 stops.  The
// outputs then describe the matrix as dense elimination leaves it after the
// n1+1 steps before, with step 1's interchange made and nothing else.
TEST(Schurc, StopLeavesEarlierStepsCompleteAndOnlyTheInterchange)
{
    const int n1 = 2, n2 = 4, Z = n1 + 1, ncols = 2 * n1 + n2;
    struct {
        uint64_t seed;
        int pivot;
        int f;  // the row that dense elimination brings up at the stopping step
    } cases[] = {{4, 1, 4}, {1, 1, 3}, {1, 0, 3}};
    for (auto &k : cases) {
        SCOPED_TRACE("seed " + std::to_string(k.seed) + " pivot " + std::to_string(k.pivot));
        dense::generators in = dense::mode0case({n1, n2, 3, 3, 0, 0, 1.5, k.seed});
        for (int t = 0; t < in.rB; ++t) in.b(n1, t) *= 1e24;
        const dense::matrix M = dense::mode0matrix(in, n1, n2);
        ASSERT_LT(dense::displacementresidual(M, in), 1e-13);
        const dense::elimination e = dense::eliminate(M, Z, n1, n2, k.pivot != 0, true);
        ASSERT_EQ(e.chosen[Z], k.f);
        ASSERT_LT(dense::cabs1(e.a(Z, Z)), 1e-3 * eps * dense::cabs1(e.pivot[n1]));

        dense::split a(in);
        outcome o = runschurc(a, n1, n2, k.pivot);
        ASSERT_TRUE(o.call.ok()) << o.call.error;
        EXPECT_EQ(o.flag, 1.0);
        expectscratch(o.call, n1, n2);
        const dense::generators out = a.joined();

        for (int i = 0; i < static_cast<int>(in.x.size()); ++i) EXPECT_EQ(out.x[i], in.x[e.row[i]]) << i;
        EXPECT_EQ(out.y, in.y);
        for (int i = n1 + n2 + 1; i < n1 + 2 * n2; ++i) EXPECT_TRUE(samerow(out.G, in.G, in.ldG, in.r, i)) << i;

        // Rows still in the elimination, from the generators wherever they
        // are not carried: a middle row in its own place carries its
        // diagonal, a moved top row its right-column zero.
        double worst = 0, scale = 0;
        for (int i = Z; i < n1 + n2 + 1; ++i)
            for (int j = Z; j < ncols; ++j) {
                const int from = e.row[i];
                if ((from == i && j == i) || (from < n1 && j == n1 + n2 + from)) continue;
                worst = std::max(worst, std::abs(dense::entry(out, i, j) - e.a(i, j)));
                scale = std::max(scale, std::abs(e.a(i, j)));
            }
        EXPECT_LT(worst, 1e-10 * scale);
    }
}

// ---------------------------------------------------------------------------
// "Null denominator" from every evaluation

// n1 = 1, n2 = 3: position 0 top, 1..3 middle, 4..6 bottom; column 0 left,
// 1..3 centre, 4 right.  Each case gives column j the node of the row that
// entered at position `row`, so that exactly one evaluation compares equal
// nodes, and the columns it changes lie right of every pivot choice made
// before it.  The host discards the outputs of a call that raises, so what
// the steps left in them is not checked.
TEST(Schurc, NullDenominatorFromEveryEvaluation)
{
    const int n1 = 1, n2 = 3;
    struct {
        const char *where;
        uint64_t seed;
        int pivot;
        std::vector<int> chosen;  // pivot rows dense elimination picks, as a precondition
        int j, row;
    } cases[] = {
        {"set-up: middle row against the first right column", 1, 0, {}, 4, 2},
        {"leading pivot column", 1, 0, {}, 0, 3},
        {"unit pivot row", 1, 0, {}, 2, 0},
        {"pivot row brought up in the leading step", 20, 1, {1}, 2, 1},
        {"diagonal of the top row moving down", 20, 1, {1}, 1, 0},
        {"trailing pivot column, middle row", 1, 0, {}, 1, 2},
        {"trailing pivot column, bottom row", 1, 0, {}, 2, 4},
        {"trailing pivot row of a row in its own place", 1, 0, {}, 3, 1},
        {"pivot row brought up in a trailing step", 1, 1, {0, 3}, 2, 3},
        {"diagonal of the row moving down in a trailing step", 1, 1, {0, 3}, 3, 1},
        {"trailing pivot row of a moved row, no interchange", 5, 1, {0, 2, 2}, 3, 1},
    };
    reference::savedenvironment saved;
    for (auto &k : cases) {
        SCOPED_TRACE(k.where);
        dense::generators in = dense::mode0case({n1, n2, 3, 3, 0, 0, 4.0, k.seed});
        const dense::elimination e = dense::eliminate(dense::mode0matrix(in, n1, n2), n1 + n2, n1, n2, k.pivot);
        for (size_t s = 0; s < k.chosen.size(); ++s) ASSERT_EQ(e.chosen[s], k.chosen[s]) << "step " << s;
        dense::split clean(in);
        ASSERT_TRUE(runschurc(clean, n1, n2, k.pivot).call.ok());

        in.y[k.j] = in.x[k.row];
        // Every path raises, and gives its scratch back before it does.
        for (const reference::setting &path : reference::everypath()) {
            path.apply();
            dense::split a(in);
            outcome o = runschurc(a, n1, n2, k.pivot);
            EXPECT_EQ(o.call.error, "Null denominator") << path.describe();
            EXPECT_EQ(scratch::boundtrouble(o.call, n1 + n2), "") << path.describe();
            EXPECT_EQ(o.call.leftblocks, 0) << path.describe();
        }
    }
}

}  // namespace
