/*
 * team.cpp -- the pool of threads that runs a call's team (see team.h).
 *
 * The pool.  Members 1.. of a team are threads of one pool per process,
 * created by the calling thread the first time a call wants that many, and
 * never ended before the module goes.  A call numbers itself g (one more
 * than the last), writes what the members run, hands out member numbers
 * through `slots` (g, T and the next number, in one word, so that a thread
 * that wakes late cannot take a number of another call) and publishes g on
 * `go`.  Every pool thread that sees a new g tries to take a number; one that
 * gets one runs its member and counts down `pending`, and the last of them
 * publishes g on `done`, which member 0 waits for after its own share.  A
 * thread takes at most one number per call, so the T members run at once,
 * as a team that meets between steps needs.  Numbers are handed out only
 * while a call owns the pool (`busy`), and a call that finds the pool owned
 * runs alone.
 */
#include "sharing/team.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cfenv>
#include <chrono>
#include <climits>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace {

/*
 * A clock for the length of a spin.  On x86 the time-stamp counter, which
 * runs at a fixed rate of one to a few GHz: spinticks is then some 15 to
 * 60 microseconds.  Elsewhere nanoseconds, for the same order.
 */
#if defined(__x86_64__) || defined(__i386__)
inline uint64_t ticks() { return __rdtsc(); }
const uint64_t spinticks = 100000;
#else
inline uint64_t ticks()
{
    return uint64_t(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}
const uint64_t spinticks = 40000;
#endif

/*
 * A member that has returned from its body stays awake while the rest of
 * its call runs, so that a call made soon after finds it awake (waking a
 * sleeper takes far longer than a short call's work, and a member that
 * finds its teammates asleep at every call makes every call pay for
 * that; bench/README.md, "Cost model", has the figures).  Member 0 waits
 * for the last member the same way.  It spins for callspinticks, then yields its CPU at every look (to a late
 * teammate, where the CPUs are short), and sleeps only after yieldticks,
 * when the call has gone wrong somewhere else.
 */
const uint64_t callspinticks = 4 * spinticks;
const uint64_t yieldticks = 50 * spinticks;

/* Until finished() holds, or yieldticks have passed: whether it holds. */
template <typename test>
bool stayawake(test finished)
{
    const uint64_t start = ticks();
    for (;;) {
        if (finished()) return true;
        const uint64_t waited = ticks() - start;
        if (waited < callspinticks) spinpause();
        else if (waited < yieldticks) sched_yield();
        else return false;
    }
}

/*
 * Every pool thread that takes a member number wakes up to this many more
 * (as the caller does first), so that the wake-ups of a team, each of
 * them slow (see above), run on several CPUs at once.
 */
const int fanout = 2;

uint32_t *word(std::atomic<uint32_t> &a)
{
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "a futex is the atomic's own word");
    return reinterpret_cast<uint32_t *>(&a);
}

void futexwait(std::atomic<uint32_t> &a, uint32_t seen)
{
    syscall(SYS_futex, word(a), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}

void futexwake(std::atomic<uint32_t> &a, int n)
{
    syscall(SYS_futex, word(a), FUTEX_WAKE_PRIVATE, n, nullptr, nullptr, 0);
}

/* slots: the call number, T and the next member number to hand out. */
uint64_t slotword(uint32_t g, int T, int next) { return uint64_t(g) << 32 | uint64_t(T) << 16 | uint64_t(next); }
uint32_t slotcall(uint64_t s) { return uint32_t(s >> 32); }
int slotteam(uint64_t s) { return int(s >> 16 & 0xffff); }
int slotnext(uint64_t s) { return int(s & 0xffff); }

struct pool {
    teamsignal go;    // the number of the latest call
    teamsignal done;  // the number of the latest call whose members 1.. have all returned
    alignas(64) std::atomic<uint64_t> slots{0};
    alignas(64) std::atomic<int> pending{0};    // members 1.. of the latest call still running
    std::atomic<int> towake{0};                 // members 1.. of the latest call that nobody has woken yet
    alignas(64) std::atomic<bool> busy{false};  // a call owns the pool
    std::atomic<bool> stopping{false};
    std::atomic<int> nthreads{0};  // written by the owner alone; read by idlecpus

    // What the members of the latest call run, written by its owner before it publishes.
    void (*body)(void *, int, int) = nullptr;
    void *ctx = nullptr;
    std::fenv_t env;

    pthread_t threads[maxmembers - 1];

    pool();
    ~pool();
};

pool teampool;

/* Wake up to `fanout` of the pool's sleeping threads for members of the latest call that nobody has woken. */
void wakesome()
{
    int n = teampool.towake.load(std::memory_order_relaxed);
    int k = 0;
    do {
        k = std::min(n, fanout);
    } while (k > 0 && !teampool.towake.compare_exchange_weak(n, n - k, std::memory_order_relaxed));
    if (k > 0 && teampool.go.sleepers.load(std::memory_order_seq_cst) != 0) futexwake(teampool.go.value, k);
}

/* A thread of the pool: one member of every call it takes a number of, until the pool stops. */
void *poolthread(void *start)
{
    uint32_t seen = uint32_t(reinterpret_cast<uintptr_t>(start));
    for (;;) {
        const uint32_t g = awaitchange(teampool.go, seen);
        seen = g;
        if (teampool.stopping.load(std::memory_order_acquire)) return nullptr;
        uint64_t s = teampool.slots.load(std::memory_order_acquire);
        while (slotcall(s) == g && slotnext(s) < slotteam(s)) {
            if (teampool.slots.compare_exchange_weak(s, s + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
                wakesome();
                std::fesetenv(&teampool.env);
                teampool.body(teampool.ctx, slotnext(s), slotteam(s));
                if (teampool.pending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                    publish(teampool.done, g);
                } else {
                    stayawake([g] {
                        return teampool.pending.load(std::memory_order_relaxed) == 0 ||
                               teampool.go.value.load(std::memory_order_relaxed) != g;
                    });
                }
                break;
            }
        }
    }
}

/*
 * The child of a fork has only the thread that forked: an empty pool, free,
 * whose threads it will create if it calls.  The old threads' handles are
 * forgotten, not joined.
 */
void forkedchild()
{
    teampool.nthreads.store(0, std::memory_order_relaxed);
    teampool.busy.store(false, std::memory_order_relaxed);
    teampool.stopping.store(false, std::memory_order_relaxed);
    teampool.pending.store(0, std::memory_order_relaxed);
    teampool.go.sleepers.store(0, std::memory_order_relaxed);
    teampool.done.sleepers.store(0, std::memory_order_relaxed);
}

/*
 * glibc registers the handler with this module's handle and drops it when
 * the module is unloaded, so a fork after dlclose never runs it.
 */
pool::pool() { pthread_atfork(nullptr, nullptr, forkedchild); }

/*
 * Runs when the host unloads the module and when the process exits: waits
 * for a call on another host thread to give the pool back, then wakes every
 * thread to stop and joins it.
 */
pool::~pool()
{
    while (busy.exchange(true, std::memory_order_acquire)) sched_yield();
    stopping.store(true, std::memory_order_release);
    publish(go, go.value.load(std::memory_order_relaxed) + 1);
    const int n = nthreads.load(std::memory_order_relaxed);
    for (int i = 0; i < n; ++i) pthread_join(threads[i], nullptr);
    nthreads.store(0, std::memory_order_relaxed);
}

/*
 * The owner makes the pool at least `want` threads strong, as far as the
 * system lets it.  The new threads wait for the next call after `seen`, and
 * block every signal that is not about their own faults: the host's
 * handlers of interrupts and timers run on the host's threads, while a
 * fault in a member still reaches the handler of the host (or of a
 * sanitizer) that reports it.
 */
void grow(int want, uint32_t seen)
{
    int n = teampool.nthreads.load(std::memory_order_relaxed);
    if (n >= want) return;
    sigset_t all, old;
    sigfillset(&all);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) sigdelset(&all, fault);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    void *start = reinterpret_cast<void *>(uintptr_t(seen));
    while (n < want && pthread_create(&teampool.threads[n], nullptr, poolthread, start) == 0) ++n;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    teampool.nthreads.store(n, std::memory_order_relaxed);
}

}  // namespace

void spinpause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

int awakemembers()
{
    return teampool.nthreads.load(std::memory_order_relaxed) -
           static_cast<int>(teampool.go.sleepers.load(std::memory_order_relaxed));
}

uint32_t awaitchange(teamsignal &s, uint32_t seen)
{
    uint32_t v = s.value.load(std::memory_order_acquire);
    if (v != seen) return v;
    const uint64_t start = ticks();
    for (unsigned i = 1;; ++i) {
        spinpause();
        v = s.value.load(std::memory_order_acquire);
        if (v != seen) return v;
        if (i % 16 == 0 && ticks() - start > spinticks) break;
    }
    // Counted among the sleepers before the last look, so that a publish
    // after that look sees the count and wakes this thread (both sides are
    // sequentially consistent); the kernel sleeps only while the word still
    // holds `seen`.
    s.sleepers.fetch_add(1, std::memory_order_seq_cst);
    while ((v = s.value.load(std::memory_order_seq_cst)) == seen) futexwait(s.value, seen);
    s.sleepers.fetch_sub(1, std::memory_order_relaxed);
    return v;
}

namespace {

/* As publish, waking at most `wake` of the members asleep on s. */
void publishto(teamsignal &s, uint32_t v, int wake)
{
    s.value.store(v, std::memory_order_seq_cst);
    if (wake > 0 && s.sleepers.load(std::memory_order_seq_cst) != 0) futexwake(s.value, wake);
}

}  // namespace

void publish(teamsignal &s, uint32_t v) { publishto(s, v, INT_MAX); }

/* The team from the pool when it is free and has threads to give, else the calling thread alone. */
int runteam(int threads, void (*body)(void *ctx, int t, int T), void *ctx)
{
    threads = std::min(threads, maxmembers);
    if (threads > 1 && !teampool.busy.exchange(true, std::memory_order_acquire)) {
        const uint32_t g = teampool.go.value.load(std::memory_order_relaxed) + 1;
        grow(threads - 1, g - 1);
        const int T = std::min(threads, teampool.nthreads.load(std::memory_order_relaxed) + 1);
        if (T > 1) {
            teampool.body = body;
            teampool.ctx = ctx;
            std::fegetenv(&teampool.env);
            teampool.pending.store(T - 1, std::memory_order_relaxed);
            teampool.towake.store(T - 1, std::memory_order_relaxed);
            teampool.slots.store(slotword(g, T, 1), std::memory_order_release);
            publishto(teampool.go, g, 0);
            wakesome();
            body(ctx, 0, T);
            if (!stayawake([g] { return teampool.done.value.load(std::memory_order_acquire) == g; })) {
                uint32_t d = teampool.done.value.load(std::memory_order_acquire);
                while (d != g) d = awaitchange(teampool.done, d);
            }
            teampool.busy.store(false, std::memory_order_release);
            return T;
        }
        teampool.busy.store(false, std::memory_order_release);
    }
    body(ctx, 0, 1);
    return 1;
}
