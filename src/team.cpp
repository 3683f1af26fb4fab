/*
 * team.cpp -- the threads of a call (see team.h).
 */
#include "team.h"

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

bool hasavx2()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

void cpupause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The private futex operations used here work only between threads of one process. There is no
// timeout, so a sleeper returns only on a wake, a signal or a value that already differs.
long futex(std::atomic<uint32_t> *word, int op, uint32_t value)
{
    return syscall(SYS_futex, reinterpret_cast<uint32_t *>(word), op, value, nullptr, nullptr, 0);
}

struct launch {
    void (*body)(void *, int, int);
    void *ctx;
    int T;
    std::fenv_t env;
};

void member(const launch *l, int t)
{
    // Rounding mode and exception flags are per thread; taking the caller's makes a chunk round
    // alike whichever member computes it.
    std::fesetenv(&l->env);
    l->body(l->ctx, t, l->T);
}

}  // namespace

kernel kernelfromenvironment()
{
    const char *v = std::getenv("SELVANE_KERNEL");
    if (v != nullptr && std::strcmp(v, "scalar") == 0) return kernel::scalar;
    if (v != nullptr && std::strcmp(v, "sse2") == 0) return kernel::sse2;
    return hasavx2() ? kernel::avx2 : kernel::sse2;
}

int usablecpus()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    // Reached when the affinity call fails, for instance with a CPU mask larger than cpu_set_t;
    // hardware_concurrency may return 0, hence the floor of 1.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int threadsfromenvironment()
{
    const char *v = std::getenv("SELVANE_NUM_THREADS");
    if (v == nullptr || *v == '\0') return 0;
    char *end = nullptr;
    const long n = std::strtol(v, &end, 10);
    // Trailing characters reject the whole value, so "4x" gives 0. A count too large for long
    // saturates and is then capped: "64" on 8 usable CPUs gives 8.
    if (*end != '\0' || n < 1) return 0;
    return static_cast<int>(std::min<long>(n, usablecpus()));
}

int idlecpus() { return usablecpus(); }

uint32_t awaitchange(teamsignal &s, uint32_t seen)
{
    for (int spins = 0; spins < 20000; ++spins) {
        const uint32_t v = s.value.load(std::memory_order_acquire);
        if (v != seen) return v;
        cpupause();
    }
    for (;;) {
        // Counting itself before rereading value, while publish stores value before reading
        // sleepers, means that at least one side sees the other, so no wake is lost. A store after
        // the reread makes the futex call return at once, since the kernel compares value with
        // seen again.
        s.sleepers.fetch_add(1, std::memory_order_seq_cst);
        if (s.value.load(std::memory_order_seq_cst) == seen) futex(&s.value, FUTEX_WAIT_PRIVATE, seen);
        s.sleepers.fetch_sub(1, std::memory_order_relaxed);
        const uint32_t v = s.value.load(std::memory_order_acquire);
        if (v != seen) return v;
    }
}

void publish(teamsignal &s, uint32_t v)
{
    s.value.store(v, std::memory_order_seq_cst);
    if (s.sleepers.load(std::memory_order_seq_cst) != 0) futex(&s.value, FUTEX_WAKE_PRIVATE, INT_MAX);
}

int runteam(int threads, void (*body)(void *ctx, int t, int T), void *ctx)
{
    launch l{body, ctx, 1, {}};
    std::fegetenv(&l.env);
    std::vector<std::thread> members;
    l.T = std::max(1, threads);
    try {
        members.reserve(static_cast<size_t>(l.T - 1));
        for (int t = 1; t < l.T; ++t) members.emplace_back(member, &l, t);
    } catch (...) {
        // Fewer members than asked; the schedule's chunks go to those there are.
    }
    const int T = l.T;
    body(ctx, 0, T);
    // Members hold a pointer to l in this frame, so they must finish before it goes.
    for (std::thread &m : members) m.join();
    return T;
}
