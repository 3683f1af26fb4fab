// The team: members and their numbers, the pool behind them, the signals
// they wait on, and the settings read from the environment.
#include "kernels/kernels.h"
#include "sharing/costmodel.h"
#include "sharing/cpus.h"
#include "sharing/environment.h"
#include "sharing/team.h"

#include "support/reference.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

#if defined(__SANITIZE_THREAD__)
const bool underthreadsanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
const bool underthreadsanitizer = true;
#else
const bool underthreadsanitizer = false;
#endif
#else
const bool underthreadsanitizer = false;
#endif

// What the members of one call saw, each in its own slot (plain memory, so
// that ThreadSanitizer sees whether runteam orders it before the return).
struct roll {
    static const int slots = maxmembers + 1;
    int runs[slots] = {};
    int teamsize[slots] = {};
    pthread_t thread[slots] = {};
    int rounding[slots] = {};
};

void sign(void *ctx, int t, int T)
{
    roll &r = *static_cast<roll *>(ctx);
    ++r.runs[t];
    r.teamsize[t] = T;
    r.thread[t] = pthread_self();
    r.rounding[t] = std::fegetround();
}

int threadsinprocess()
{
    int n = 0;
    if (DIR *d = opendir("/proc/self/task")) {
        while (dirent *e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// Every member t = 0..T-1 runs once, knows T, member 0 on the calling thread
// and the others each on a thread of its own; T is what was asked for, or 1
// when no team was asked for.
TEST(Team, EveryMemberRunsOnceWithItsNumber)
{
    const struct {
        int threads, T;
    } cases[] = {
        {-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 3}, {7, 7}, {16, 16}, {maxmembers + 40, maxmembers},
    };
    for (const auto &c : cases)
        for (int call = 0; call < 50; ++call) {
            roll r;
            const int T = runteam(c.threads, sign, &r);
            ASSERT_EQ(T, c.T) << "asked for " << c.threads;
            std::set<pthread_t> threads;
            for (int t = 0; t < roll::slots; ++t) {
                ASSERT_EQ(r.runs[t], t < T ? 1 : 0) << "member " << t << " of " << T;
                if (t >= T) continue;
                EXPECT_EQ(r.teamsize[t], T);
                threads.insert(r.thread[t]);
            }
            EXPECT_TRUE(pthread_equal(r.thread[0], pthread_self()));
            EXPECT_EQ(int(threads.size()), T);
        }
}

void slowsign(void *ctx, int t, int T)
{
    if (t == T - 1 || t % 3 == 1) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    sign(ctx, t, T);
}

// runteam returns once the last member has returned, however late, and what
// the members wrote is visible to the caller then.
TEST(Team, ReturnsOnlyOnceEveryMemberHasReturned)
{
    for (int threads : {2, 3, 5}) {
        for (int call = 0; call < 20; ++call) {
            roll r;
            const int T = runteam(threads, slowsign, &r);
            ASSERT_EQ(T, threads);
            for (int t = 0; t < T; ++t) ASSERT_EQ(r.runs[t], 1) << "member " << t << " of " << T;
        }
    }
}

// The members of a team run at the same time: each waits, round after
// round, until every member has arrived, and passes plain data from round
// to round.
struct rounds {
    std::atomic<int> arrived{0};
    int value[8][16] = {};  // value[t][k]: member t's value after round k
};

void passaround(void *ctx, int t, int T)
{
    rounds &w = *static_cast<rounds *>(ctx);
    for (int k = 1; k < 16; ++k) {
        w.value[t][k] = w.value[(t + 1) % T][k - 1] + 1;
        w.arrived.fetch_add(1, std::memory_order_acq_rel);
        while (w.arrived.load(std::memory_order_acquire) < k * T) std::this_thread::yield();
    }
}

TEST(Team, MembersRunAtOnceAndMeet)
{
    for (int threads : {1, 2, 3, 8}) {
        for (int call = 0; call < 30; ++call) {
            rounds w;
            ASSERT_EQ(runteam(threads, passaround, &w), threads);
            for (int t = 0; t < threads; ++t) ASSERT_EQ(w.value[t][15], 15) << "member " << t << " of " << threads;
        }
    }
}

// Many calls in a row, of varied sizes, use the same threads: the process
// has no more threads after them than after the first.
TEST(Team, ManyCallsReuseThePool)
{
    roll first;
    ASSERT_EQ(runteam(6, sign, &first), 6);
    const int before = threadsinprocess();
    std::set<pthread_t> seen;
    for (int call = 0; call < 3000; ++call) {
        roll r;
        const int threads = 2 + call % 5;
        ASSERT_EQ(runteam(threads, sign, &r), threads);
        for (int t = 1; t < threads; ++t) seen.insert(r.thread[t]);
        if (call % 500 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));  // let them fall asleep
    }
    EXPECT_EQ(threadsinprocess(), before);
    EXPECT_LE(int(seen.size()), before);
}

// A call from inside a member, or from another host thread while a team
// runs, finds the pool taken and runs alone; the pool serves again after.
struct nested {
    std::atomic<bool> release{false};
    std::atomic<int> inner{0};
    int innerT = 0;
};

void inner(void *ctx, int, int T) { static_cast<nested *>(ctx)->inner.fetch_add(T); }

void outer(void *ctx, int t, int)
{
    nested &w = *static_cast<nested *>(ctx);
    if (t == 1) w.innerT = runteam(4, inner, &w);
    if (t == 0)
        while (!w.release.load()) std::this_thread::yield();
}

TEST(Team, ACallThatFindsThePoolTakenRunsAlone)
{
    nested w;
    int outerT = 0;
    std::thread host([&] { outerT = runteam(3, outer, &w); });
    while (w.inner.load() == 0) std::this_thread::yield();  // member 1 has made its call
    roll r;
    EXPECT_EQ(runteam(3, sign, &r), 1);  // meanwhile the team of `host` holds the pool
    EXPECT_EQ(r.runs[0], 1);
    EXPECT_EQ(r.runs[1], 0);
    w.release.store(true);
    host.join();
    EXPECT_EQ(outerT, 3);
    EXPECT_EQ(w.innerT, 1);
    EXPECT_EQ(w.inner.load(), 1);
    roll after;
    EXPECT_EQ(runteam(3, sign, &after), 3);
}

// Every member rounds as the calling thread does.
TEST(Team, MembersTakeTheCallersFloatingPointEnvironment)
{
    const int saved = std::fegetround();
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        roll r;
        const int T = runteam(4, sign, &r);
        std::fesetround(saved);
        for (int t = 0; t < T; ++t) EXPECT_EQ(r.rounding[t], mode) << "member " << t;
    }
}

// The pool's threads leave interrupts and timers to the host's threads, and
// take their own faults (for the host's or a sanitizer's report).
struct masks {
    bool blocked[8][3] = {};  // member t: SIGINT, SIGALRM, SIGSEGV blocked
};

void notemask(void *ctx, int t, int)
{
    sigset_t m;
    pthread_sigmask(SIG_SETMASK, nullptr, &m);
    masks &w = *static_cast<masks *>(ctx);
    w.blocked[t][0] = sigismember(&m, SIGINT) == 1;
    w.blocked[t][1] = sigismember(&m, SIGALRM) == 1;
    w.blocked[t][2] = sigismember(&m, SIGSEGV) == 1;
}

TEST(Team, MembersLeaveInterruptsToTheHost)
{
    masks w;
    const int T = runteam(4, notemask, &w);
    ASSERT_EQ(T, 4);
    EXPECT_FALSE(w.blocked[0][0]);  // the calling thread's own mask is left as it was
    for (int t = 1; t < T; ++t) {
        EXPECT_TRUE(w.blocked[t][0]) << "member " << t;
        EXPECT_TRUE(w.blocked[t][1]) << "member " << t;
        EXPECT_FALSE(w.blocked[t][2]) << "member " << t;
    }
}

// A child of fork() has none of the pool's threads: it makes a team of its
// own and exits (static destructors included) without waiting for the
// parent's threads.
TEST(Team, AForkedChildMakesItsOwnTeamAndExits)
{
    if (underthreadsanitizer) GTEST_SKIP() << "ThreadSanitizer does not let a forked child start threads";
    roll warm;
    ASSERT_EQ(runteam(4, sign, &warm), 4);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(30);  // a child that hangs dies of SIGALRM, and the test fails
        roll r;
        const int T = runteam(4, sign, &r);
        bool good = T == 4;
        for (int t = 0; t < T; ++t) good = good && r.runs[t] == 1;
        std::exit(good ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// awaitchange returns at once when the value has changed; otherwise it goes
// to sleep, and a publish wakes every sleeper with the new value.
TEST(TeamSignal, PublishWakesEverySleeper)
{
    teamsignal s;
    s.value.store(5);
    EXPECT_EQ(awaitchange(s, 4), 5u);
    for (int sleepers : {1, 3}) {
        const uint32_t seen = s.value.load();
        std::vector<uint32_t> got(sleepers, 0);
        std::vector<std::thread> waiters;
        for (int k = 0; k < sleepers; ++k) waiters.emplace_back([&, k] { got[k] = awaitchange(s, seen); });
        while (int(s.sleepers.load()) < sleepers) std::this_thread::yield();  // past their spin, asleep
        publish(s, seen + 10);
        for (std::thread &w : waiters) w.join();
        for (uint32_t v : got) EXPECT_EQ(v, seen + 10);
        EXPECT_EQ(s.sleepers.load(), 0u);
    }
}

// A value published before and after the waiter's spin is seen either way,
// over many rounds of a ping-pong between two threads.
TEST(TeamSignal, NoPublishIsLost)
{
    teamsignal ping, pong;
    const uint32_t rounds = 3000;
    std::thread other([&] {
        uint32_t v = 0;
        while (v < rounds) {
            v = awaitchange(ping, v);
            publish(pong, v);
        }
    });
    for (uint32_t k = 1; k <= rounds; ++k) {
        if (k % 300 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the other falls asleep
        publish(ping, k);
        uint32_t v = pong.value.load();
        while (v != k) v = awaitchange(pong, v);
    }
    other.join();
}

void setenvironment(const char *name, const char *value)
{
    if (value == nullptr) unsetenv(name);
    else setenv(name, value, 1);
}

TEST(Environment, ThreadCount)
{
    reference::savedenvironment saved;
    const int cpus = usablecpus();
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(cpus, CPU_COUNT(&set));
    const struct {
        const char *value;
        int want;  // -1: all the usable CPUs
    } cases[] = {
        {nullptr, 0}, {"", 0},   {"0", 0},   {"00", 0},    {"-1", 0},
        {"+2", 0},    {" 2", 0}, {"2 ", 0},  {"2x", 0},    {"x", 0},
        {"1.5", 0},   {"1", 1},  {"001", 1}, {"4096", -1}, {"99999999999999999999999999", -1},
    };
    for (const auto &c : cases) {
        setenvironment("SELVANE_NUM_THREADS", c.value);
        EXPECT_EQ(threadsfromenvironment(), c.want < 0 ? cpus : c.want) << (c.value ? c.value : "(unset)");
    }
    if (cpus >= 2) {
        setenvironment("SELVANE_NUM_THREADS", "2");
        EXPECT_EQ(threadsfromenvironment(), 2);
    }
}

// SELVANE_KERNEL on this CPU, and on the CPUs that SELVANE_CPU_WITHOUT
// makes of it: without AVX-512, and without AVX2 (and so AVX-512).  The
// mask only removes what the CPU has; the kernel chosen, and the table a
// kernel names, follow what is left.
TEST(Environment, Kernel)
{
    reference::savedenvironment saved;
    unsetenv("SELVANE_CPU_WITHOUT");
    const bool cpuavx2 = hasavx2(), cpuavx512 = hasavx512();
    EXPECT_TRUE(cpuavx2 || !cpuavx512) << "AVX-512 kernels on a CPU without AVX2";
    const struct {
        const char *mask;
        bool avx2, avx512;
    } masks[] = {
        {nullptr, cpuavx2, cpuavx512}, {"", cpuavx2, cpuavx512},     {"avx512", cpuavx2, false},
        {"avx2", false, false},        {"AVX2", cpuavx2, cpuavx512}, {"avx512 ", cpuavx2, cpuavx512},
        {"sse2", cpuavx2, cpuavx512},
    };
    for (const auto &m : masks) {
        setenvironment("SELVANE_CPU_WITHOUT", m.mask);
        const std::string where = std::string("SELVANE_CPU_WITHOUT=") + (m.mask ? m.mask : "(unset)");
        EXPECT_EQ(hasavx2(), m.avx2) << where;
        EXPECT_EQ(hasavx512(), m.avx512) << where;
        const kernel avx2 = m.avx2 ? kernel::avx2 : kernel::sse2;
        const kernel best = m.avx512 ? kernel::avx512 : avx2;
        EXPECT_EQ(widestkernel(), best) << where;
        const struct {
            const char *value;
            kernel want;
        } cases[] = {
            {"scalar", kernel::scalar},
            {"sse2", kernel::sse2},
            {"avx2", avx2},
            {"avx512", best},
            {"auto", best},
            {nullptr, best},
            {"", best},
            {"AVX2", best},
            {"Scalar", best},
            {"sse2 ", best},
            {"avx1024", best},
        };
        for (const auto &c : cases) {
            setenvironment("SELVANE_KERNEL", c.value);
            EXPECT_EQ(kernelfromenvironment(), c.want)
                << where << " SELVANE_KERNEL=" << (c.value ? c.value : "(unset)");
        }
        // A kernel the CPU lacks names the table of the widest it has.
        EXPECT_EQ(&kernelsof(kernel::avx512), &kernelsof(best)) << where;
        EXPECT_EQ(&kernelsof(kernel::avx2), &kernelsof(avx2)) << where;
        EXPECT_NE(&kernelsof(kernel::sse2), &kernelsof(kernel::scalar)) << where;
        // And so the residual's tables, by the same rule.
        EXPECT_EQ(&residualsof(kernel::avx512), &residualsof(best)) << where;
        EXPECT_EQ(&residualsof(kernel::avx2), &residualsof(avx2)) << where;
        EXPECT_NE(&residualsof(kernel::sse2), &residualsof(kernel::scalar)) << where;
        for (const kernelname &a : kernelnames)
            for (const kernelname &b : kernelnames)
                EXPECT_EQ(&residualsof(a.id) == &residualsof(b.id), runnable(a.id) == runnable(b.id))
                    << where << " " << a.name << " " << b.name;
    }
}

// SELVANE_NUM_THREADS on the vector kernels, at any size; the scalar kernel,
// the reference, runs on the calling thread alone whatever it says.
TEST(Environment, ThreadCountHoldsOnTheVectorKernelsOnly)
{
    reference::savedenvironment saved;
    const int cpus = usablecpus();
    setenvironment("SELVANE_NUM_THREADS", "4");
    for (const char *k : {"scalar", "sse2", "auto"}) {
        setenvironment("SELVANE_KERNEL", k);
        const int want = std::strcmp(k, "scalar") == 0 ? 1 : std::min(4, cpus);
        for (const double units : {1.0, 1e12}) {
            const corepath p = choosepath(units, 100.0, 1000);
            EXPECT_EQ(p.threads, want) << "SELVANE_KERNEL=" << k << ", " << units << " units";
            EXPECT_FALSE(p.watched) << "SELVANE_KERNEL=" << k;
        }
    }
}

// idlecpus counts neither the calling thread nor the pool's threads that
// are still spinning after a call, and stays within 1..usablecpus().
TEST(Environment, IdleCpusStayInRange)
{
    const int cpus = usablecpus();
    for (int k = 0; k < 100; ++k) {
        roll r;
        runteam(std::min(cpus, 4), sign, &r);
        const int idle = idlecpus();
        ASSERT_GE(idle, 1);
        ASSERT_LE(idle, cpus);
    }
}

}  // namespace
