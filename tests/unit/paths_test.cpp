// Every kernel and thread count against the scalar kernel on one thread, bit
// for bit, on many random calls of both modes that take the hard paths:
// interchanges, stops, Null denominator at varied places, NaN and Inf.
#include "gateway/gateways.h"
#include "support/reference.h"
#include "support/solvecases.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cmath>
#include <string>

namespace {

// What the sweep took in: so that a change of the case generator cannot
// quietly drop a path.
struct tally {
    int errors = 0, stops = 0, interchanged = 0, nonfinite = 0, normal = 0;

    void add(const reference::entry &e)
    {
        if (!e.error.empty()) {
            ++errors;
            return;
        }
        ++normal;
        stops += e.flag == 1.0;
        interchanged += e.mode == 0 && e.in[0].v != e.out[0].v;
        bool finite = true;
        for (const reference::block &b : e.out)
            for (const reference::cplx &v : b.v) finite = finite && std::isfinite(v.real()) && std::isfinite(v.imag());
        nonfinite += !finite;
    }
};

// One test for each kernel: a kernel this CPU does not run is reported as
// skipped, with a note, not run on the narrower one it would fall back to.
class KernelPaths : public testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        const std::string why = reference::kernelmissing(GetParam());
        if (!why.empty()) GTEST_SKIP() << why;
    }
};

const char *const threadcounts[] = {"1", "2", "3", "7"};

TEST_P(KernelPaths, EveryThreadCountGivesTheScalarBits)
{
    reference::savedenvironment saved;
    tally seen;
    for (uint64_t seed = 1; seed <= 400; ++seed) {
        const reference::entry e = reference::randomentry(seed);
        reference::scalarpath().apply();
        const reference::replayed want = reference::replay(mexFunction, e);
        ASSERT_EQ(want.trouble, "") << e.name << " on the scalar path";
        seen.add(want.got);
        for (const char *t : threadcounts) {
            const reference::setting path{GetParam(), t};
            path.apply();
            const reference::replayed got = reference::replay(mexFunction, e);
            const std::string where = e.name + " with " + path.describe();
            EXPECT_EQ(got.trouble, "") << where;
            EXPECT_EQ(reference::difference(want.got, got.got), "") << where;
        }
    }
    EXPECT_GT(seen.errors, 10);
    EXPECT_GT(seen.stops, 10);
    EXPECT_GT(seen.interchanged, 50);
    EXPECT_GT(seen.nonfinite, 10);
    EXPECT_GT(seen.normal - seen.nonfinite, 100);
    std::printf("%d normal returns (%d stops, %d with interchanges, %d with NaN or Inf), %d errors\n", seen.normal,
                seen.stops, seen.interchanged, seen.nonfinite, seen.errors);
}

// Calls long and wide enough that a team re-cuts its shares to its
// members' pace as it goes: the rows and columns may move between members
// from one stretch of passes to the next, and the bits must not change.
TEST(Paths, TeamsThatRecutTheirSharesGiveTheScalarBits)
{
    using t = reference::twist;
    const reference::shape shapes[] = {
        {"recut-300-300-pivot", 0, 300, 300, 0, 2, 2, 0, 0, 1, 901, 4, t::none, 0},
        {"recut-600-500-pivot", 0, 600, 500, 0, 3, 4, 1, 2, 1, 902, 2, t::none, 0},
        {"recut-0-900-pivot", 0, 0, 900, 0, 1, 1, 0, 0, 1, 903, 1, t::none, 0},
        {"recut-700-60-nopivot", 0, 700, 60, 0, 2, 2, 0, 0, 0, 904, 1, t::none, 0},
        {"recut-500-600-stop", 0, 500, 600, 0, 2, 2, 0, 0, 1, 905, 2, t::tinyrow, 450},
    };
    reference::savedenvironment saved;
    for (const reference::shape &s : shapes) {
        const reference::entry e = reference::callof(s);
        reference::scalarpath().apply();
        const reference::replayed want = reference::replay(mexFunction, e);
        ASSERT_EQ(want.trouble, "") << e.name;
        for (const char *threads : {"2", "3", "5"}) {
            const reference::setting path{"auto", threads};
            path.apply();
            const reference::replayed got = reference::replay(mexFunction, e);
            EXPECT_EQ(got.trouble, "") << e.name << " with " << path.describe();
            EXPECT_EQ(reference::difference(want.got, got.got), "") << e.name << " with " << path.describe();
        }
    }
}

// The solver's gateway on random calls: zero pivots, equal nodes, real
// data and nodes far from 1 among them; every kernel and thread count
// ends each call as the scalar kernel on one thread does, bit for bit.
TEST_P(KernelPaths, SolverEveryThreadCountGivesTheScalarBits)
{
    reference::savedenvironment saved;
    int singular = 0, nulls = 0, solved = 0;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        const solvecases::call c = solvecases::random(seed);
        reference::scalarpath().apply();
        const solvecases::outcome want = solvecases::run(cauchysolve, c);
        ASSERT_EQ(want.leftblocks, 0) << c.name;
        singular += want.identifier == "selvane:singular";
        nulls += want.identifier == "selvane:nullDenominator";
        solved += want.error.empty();
        for (const char *t : threadcounts) {
            const reference::setting path{GetParam(), t};
            path.apply();
            EXPECT_EQ(solvecases::difference(want, solvecases::run(cauchysolve, c)), "")
                << c.name << " with " << path.describe();
        }
    }
    EXPECT_GT(singular, 5);
    EXPECT_GT(nulls, 5);
    EXPECT_GT(solved, 150);
}

// The threads of this process now.
int threadsnow()
{
    int n = 0;
    if (DIR *d = opendir("/proc/self/task")) {
        while (const dirent *e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// The solver at its default, self-adjusting thread count (SELVANE_NUM_THREADS
// unset), at a size where the cost model makes that count a team (some tens
// of microseconds of work a step on every kernel: n = 1000 with r = 36 and
// two right-hand sides, which is few steps of wide rows), so that the call starts a team where another CPU is
// idle, watches it, and may end it and finish alone.  The bits are the
// one-thread call's.  The pool's threads, once started, stay: a call that
// started a team leaves the process with more threads.  On a machine with
// no idle CPU at any of the calls the count stays one, and the test says
// so as a skip.  ThreadSanitizer runs it without a thread count
// (scripts/test).
TEST(Paths, SolverDefaultCountGivesTheOneThreadBits)
{
    reference::savedenvironment saved;
    const solvecases::call c = solvecases::large(3, 1000, 36, 2);
    reference::setting{"auto", "1"}.apply();
    const solvecases::outcome want = solvecases::run(cauchysolve, c);
    ASSERT_EQ(want.leftblocks, 0) << c.name;
    ASSERT_EQ(want.error, "") << c.name;
    const int before = threadsnow();
    const reference::setting path{"auto", nullptr};
    bool team = false;
    for (int k = 0; k < 5 && !team; ++k) {
        path.apply();
        EXPECT_EQ(solvecases::difference(want, solvecases::run(cauchysolve, c)), "")
            << c.name << " with " << path.describe() << ", call " << k + 1;
        team = threadsnow() > before;
    }
    if (!team) GTEST_SKIP() << "skipped: the default count stayed at one thread in 5 calls (no CPU was idle)";
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelPaths, testing::ValuesIn(reference::everykernel("auto")),
                         [](const testing::TestParamInfo<const char *> &p) { return std::string(p.param); });

// Solver calls large enough that a team cuts its shares again as it goes.
TEST(Paths, SolverTeamsThatRecutTheirSharesGiveTheScalarBits)
{
    reference::savedenvironment saved;
    for (const solvecases::call &c : {solvecases::large(1, 900, 2, 1), solvecases::large(2, 700, 3, 3)}) {
        reference::scalarpath().apply();
        const solvecases::outcome want = solvecases::run(cauchysolve, c);
        ASSERT_EQ(want.leftblocks, 0) << c.name;
        for (const char *threads : {"2", "3", "5"}) {
            const reference::setting path{"auto", threads};
            path.apply();
            EXPECT_EQ(solvecases::difference(want, solvecases::run(cauchysolve, c)), "")
                << c.name << " with " << path.describe();
        }
    }
}

}  // namespace
