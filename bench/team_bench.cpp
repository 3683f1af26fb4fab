// What a threaded call costs before any work: the pool's wake-up against
// starting and joining threads for the one call, side by side in one run,
// and what idlecpus() costs and says, with and without other programs
// keeping CPUs busy.  Run by hand:
//
//   build/bench/team_bench [--members=T] [--calls=N] [--busy=B]
//
// B busy-looping child processes run during the idlecpus section (default:
// half the usable CPUs).  Figures are medians over N calls; nothing is
// checked but that every member ran.
#include "sharing/cpus.h"
#include "sharing/team.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using clk = std::chrono::steady_clock;

double micros(clk::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// An empty member that notes when it started.
struct stamps {
    clk::time_point start[maxmembers];
    std::atomic<int> ran{0};
};

void stamp(void *ctx, int t, int)
{
    stamps &s = *static_cast<stamps *>(ctx);
    s.start[t] = clk::now();
    s.ran.fetch_add(1, std::memory_order_relaxed);
}

// The way before the pool: T-1 threads started for one call and joined at its end.
int startandjoin(int T, void (*body)(void *, int, int), void *ctx)
{
    std::vector<std::thread> members;
    for (int t = 1; t < T; ++t) members.emplace_back(body, ctx, t, T);
    body(ctx, 0, T);
    for (std::thread &m : members) m.join();
    return T;
}

struct timing {
    double setup, wake, call;  // µs after the call began: member 0's start, the last member's, runteam's return
};

template <typename run>
timing measure(run f, int T, int calls, int gapmicros)
{
    std::vector<double> setup, wake, call;
    for (int k = 0; k < calls; ++k) {
        if (gapmicros > 0) std::this_thread::sleep_for(std::chrono::microseconds(gapmicros));
        stamps s;
        const clk::time_point begin = clk::now();
        const int got = f(T, stamp, &s);
        const clk::time_point end = clk::now();
        if (got != T || s.ran.load() != T) {
            std::fprintf(stderr, "a call ran %d of %d members\n", s.ran.load(), T);
            std::exit(1);
        }
        clk::time_point last = s.start[0];
        for (int t = 1; t < T; ++t) last = std::max(last, s.start[t]);
        setup.push_back(micros(s.start[0] - begin));
        wake.push_back(micros(last - begin));
        call.push_back(micros(end - begin));
    }
    return {median(setup), median(wake), median(call)};
}

struct idlefigures {
    double lo, med, hi, costmicros;
};

idlefigures sampleidle(int samples)
{
    std::vector<double> got, cost;
    for (int k = 0; k < samples; ++k) {
        const clk::time_point a = clk::now();
        const int idle = idlecpus();
        cost.push_back(micros(clk::now() - a));
        got.push_back(idle);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::sort(got.begin(), got.end());
    return {got.front(), median(got), got.back(), median(cost)};
}

int option(int argc, char **argv, const char *name, int fallback)
{
    const size_t n = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return std::atoi(argv[i] + n + 1);
    return fallback;
}

}  // namespace

int main(int argc, char **argv)
{
    const int cpus = usablecpus();
    const int T = std::min(option(argc, argv, "--members", cpus), maxmembers);
    const int calls = option(argc, argv, "--calls", 2000);
    const int busy = option(argc, argv, "--busy", cpus / 2);
    std::printf("usable CPUs %d, team of %d, %d calls of an empty member each\n\n", cpus, T, calls);

    auto pooled = [](int n, void (*b)(void *, int, int), void *c) { return runteam(n, b, c); };
    measure(pooled, T, 50, 0);  // the pool's threads exist from here on
    struct row {
        const char *what;
        timing pool, start;
    } rows[] = {
        {"back to back (members still spinning)", measure(pooled, T, calls, 0), measure(startandjoin, T, calls, 0)},
        {"1 ms apart (members asleep)", measure(pooled, T, calls / 4, 1000), measure(startandjoin, T, calls / 4, 1000)},
    };
    std::printf("%-38s %21s | %21s | %21s\n", "", "member 0 starts", "last member starts", "runteam returns");
    std::printf("%-38s %10s %10s | %10s %10s | %10s %10s\n", "calls", "pool", "start", "pool", "start", "pool",
                "start");
    for (const row &r : rows)
        std::printf("%-38s %7.2f µs %7.2f µs | %7.2f µs %7.2f µs | %7.2f µs %7.2f µs\n", r.what, r.pool.setup,
                    r.start.setup, r.pool.wake, r.start.wake, r.pool.call, r.start.call);
    std::printf("%-38s %21.1f | %21.1f | %21.1f\n", "  ratio start / pool, back to back",
                rows[0].start.setup / rows[0].pool.setup, rows[0].start.wake / rows[0].pool.wake,
                rows[0].start.call / rows[0].pool.call);
    std::printf("%-38s %21.1f | %21.1f | %21.1f\n", "  ratio start / pool, 1 ms apart",
                rows[1].start.setup / rows[1].pool.setup, rows[1].start.wake / rows[1].pool.wake,
                rows[1].start.call / rows[1].pool.call);
    std::printf(
        "(medians, in µs after the call began; pool: runteam; start: threads started and joined for the call)\n\n");

    const idlefigures quiet = sampleidle(500);
    std::vector<pid_t> loops;
    for (int k = 0; k < busy; ++k) {
        const pid_t p = fork();
        if (p == 0) {
            alarm(60);
            for (volatile unsigned long spin = 0;; spin = spin + 1) {
            }
        }
        if (p > 0) loops.push_back(p);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const idlefigures loaded = sampleidle(500);
    for (pid_t p : loops) kill(p, SIGKILL);
    for (pid_t p : loops) waitpid(p, nullptr, 0);
    std::printf("idlecpus() over 500 samples, 2 ms apart: min / median / max, and the median cost of a call\n");
    std::printf("  no other load          %3.0f / %3.0f / %3.0f   %6.2f µs\n", quiet.lo, quiet.med, quiet.hi,
                quiet.costmicros);
    std::printf("  %2d busy loops running  %3.0f / %3.0f / %3.0f   %6.2f µs\n", busy, loaded.lo, loaded.med, loaded.hi,
                loaded.costmicros);
    return 0;
}
