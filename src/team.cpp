/*
 * team.cpp -- choosing a call's kernel and thread count, and running a team
 * of threads for one call (see team.h).
 */
#include "team.h"

#include <sched.h>

#include <algorithm>
#include <cfenv>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

/*
 * Work (entry evaluations and row updates of one call) below which a team
 * costs more than it saves: starting the members and one barrier per step
 * outweigh the step's own work.
 */
const double teamwork = 2.0e6;

/*
 * Teams whose members meet at every step.  A meeting costs a microsecond
 * or two when every member is running, but on a shared or virtual machine
 * a member is now and then off its CPU for tens of microseconds, and every
 * other member waits for it: measured on such a machine, each step of a
 * team cost some 15 to 35 microseconds more than its share of the work,
 * and a team lost to one thread, by up to 20 times, where a step held less
 * than some 15 microseconds of one core's work.  So such a team is formed
 * only where a step holds some 20 microseconds of it (teamstep), and then
 * with a member for every 3 microseconds (membershare), up to the CPUs.
 */
const double teamstep = 48000.0;
const double membershare = 8000.0;

bool hasavx2()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

kernel kernelfromenvironment()
{
    const char *v = std::getenv("SELVANE_KERNEL");
    if (v != nullptr && std::strcmp(v, "scalar") == 0) return kernel::scalar;
    if (v != nullptr && std::strcmp(v, "sse2") == 0) return kernel::sse2;
    return hasavx2() ? kernel::avx2 : kernel::sse2;  // avx2, auto, unset or unknown
}

/* SELVANE_NUM_THREADS as a positive count, or 0 when unset or invalid. */
int threadsfromenvironment()
{
    const char *v = std::getenv("SELVANE_NUM_THREADS");
    if (v == nullptr || *v == '\0') return 0;
    char *end = nullptr;
    const long n = std::strtol(v, &end, 10);
    if (*end != '\0' || n < 1 || n > 4096) return 0;
    return static_cast<int>(n);
}

/* The CPUs this process may run on. */
int affinitycpus()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

/* One step of a wait: a pause while the wait is short, then a yield. */
void relax(int &spins)
{
    if (spins < 4000) {
        ++spins;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    } else {
        sched_yield();
    }
}

/* What the members of a team share while they start. */
struct launch {
    std::atomic<int> gate{0};  // set to 1 once T is known
    int T = 1;
    void (*body)(void *, int, int) = nullptr;
    void *ctx = nullptr;
    std::fenv_t env;
};

void member(launch *l, int t)
{
    std::fesetenv(&l->env);
    int spins = 0;
    while (l->gate.load(std::memory_order_acquire) == 0) relax(spins);
    if (t < l->T) l->body(l->ctx, t, l->T);
}

/* The default thread count: the CPUs, fewer where threads do not pay. */
int threadsthatpay(double work, double meetings)
{
    if (work < teamwork) return 1;
    const int cpus = affinitycpus();
    if (meetings <= 0.0) return cpus;
    const double step = work / meetings;
    if (step < teamstep) return 1;
    const double members = step / membershare;
    return members >= cpus ? cpus : static_cast<int>(members);
}

}  // namespace

corepath choosepath(double work, int64_t rows, double meetings)
{
    corepath p{kernelfromenvironment(), 1};
    if (p.k == kernel::scalar) return p;
    int n = threadsfromenvironment();
    if (n == 0) n = threadsthatpay(work, meetings);
    p.threads = static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(n, rows)));
    return p;
}

void meet(teambarrier &b, int &sense)
{
    if (b.members <= 1) return;
    sense ^= 1;
    if (b.arrived.fetch_add(1, std::memory_order_acq_rel) == b.members - 1) {
        b.arrived.store(0, std::memory_order_relaxed);
        b.sense.store(sense, std::memory_order_release);
        return;
    }
    int spins = 0;
    while (b.sense.load(std::memory_order_acquire) != sense) relax(spins);
}

void runteam(int threads, teambarrier &b, void (*body)(void *ctx, int t, int T), void *ctx)
{
    launch l;
    l.body = body;
    l.ctx = ctx;
    std::fegetenv(&l.env);
    std::vector<std::thread> members;
    int started = 1;
    try {
        members.reserve(static_cast<size_t>(std::max(0, threads - 1)));
        for (int t = 1; t < threads; ++t) {
            members.emplace_back(member, &l, t);
            ++started;
        }
    } catch (...) {
        // The system would not start more: the team is the members started.
    }
    l.T = started;
    b.members = started;
    b.arrived.store(0, std::memory_order_relaxed);
    b.sense.store(0, std::memory_order_relaxed);
    l.gate.store(1, std::memory_order_release);
    body(ctx, 0, started);
    for (std::thread &m : members) m.join();
}
