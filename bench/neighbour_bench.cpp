// What mode 0's range kernels cost a member when the other members work on
// the neighbouring positions of the same arrays, as a team's members do in
// every pass.  Each member runs the column pass and the middle-row pass of
// one step over its own slice, again and again, timing only its own kernel
// calls; the members never wait for one another.  Three layouts side by
// side in one run:
//
//   adjacent  the slices of one set of arrays, end to end (a team's pass);
//   apart     the same, with --gap positions that nobody touches between
//             neighbouring slices;
//   private   each member's own arrays, allocated by itself.
//
// On one thread the three are the same work; on a team any gap between
// "adjacent" and "apart" is what the members cost one another through the
// cache lines near their edges (the hardware's prefetching reaches past the
// end of a slice), and the gap between "apart" and one thread is what
// running at once costs each CPU.
//
// A second table has the members, each on arrays of its own, meet after
// every step at a spinning barrier, as a team's members meet once a pass:
// per step, the wall time against the mean of the members' own kernel
// time.  What is lost is the members' spread within a step (the last to
// arrive sets the pace) and the meeting itself, so T times the one-thread
// step over the wall step bounds what any schedule with a meeting a step
// can make of these CPUs.  Run by hand:
//
//   build/bench/neighbour_bench [--members=T] [--slices=256,2048] [--gap=128] [--r=2] [--seconds=0.3]
//                               [--steps=2000]
//
// Figures: ns per position per member (column and row pass together),
// lowest, median and highest over the members; then µs per step.  Nothing
// is checked.
#include "kernels/kernels.h"
#include "sharing/cpus.h"
#include "sharing/environment.h"
#include "sharing/team.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using clk = std::chrono::steady_clock;

/* The arrays of a step over n positions, split complex, r generator columns. */
struct arrays {
    int32_t n, r;
    std::vector<double> x, y, G, B, pcol, prow, diag, out, lprev, lcur, right;
    std::vector<int32_t> outcol;

    arrays(int32_t n, int32_t r)
        : n(n), r(r), x(2 * n, 0.0), y(2 * n), G(2 * n * r, 0.3), B(2 * n * r, 0.1), pcol(2 * n, 0.01), prow(2 * n),
          diag(2 * n), out(2 * n), lprev(2 * n), lcur(2 * n), right(2 * n), outcol(n, 0)
    {
        for (int32_t i = 0; i < n; ++i) {
            x[i] = 2.0;  // far from every y: no zero denominator
            y[i] = std::cos(0.001 * i);
            y[n + i] = std::sin(0.001 * i);
        }
    }
    generators gens()
    {
        return {{x.data(), x.data() + n},
                {y.data(), y.data() + n},
                {G.data(), G.data() + n * r},
                {B.data(), B.data() + n * r},
                n,
                r,
                n,
                r};
    }
};

carray halves(std::vector<double> &v) { return {v.data(), v.data() + v.size() / 2}; }

double since(clk::time_point t0) { return std::chrono::duration<double>(clk::now() - t0).count(); }

/* A member's step on arrays a: the column pass and the middle-row pass over some of its positions. */
class step {
    generators g;
    double gz[8] = {0.3, 0.3, 0.3, 0.3, 0.4, 0.4, 0.4, 0.4}, bz[8] = {1e-9, 1e-9, 1e-9, 1e-9, 1e-9, 1e-9, 1e-9, 1e-9};
    columnpass cols;
    rowpass rows;
    candidate best = nocandidate();

public:
    explicit step(arrays &a) : g(a.gens())
    {
        const carray gzc = {gz, gz + 4}, bzc = {bz, bz + 4};
        cols = {&g, 0, gzc, bzc, {1.0, 0.0}, 1.0, halves(a.prow), 0};
        rows = {&g,
                0,
                gzc,
                {1.0, 0.0},
                1.0,
                halves(a.pcol),
                bzc,
                true,
                0,
                halves(a.prow),
                halves(a.diag),
                halves(a.out),
                a.outcol.data(),
                halves(a.lprev),
                halves(a.lcur),
                halves(a.right)};
    }
    step(const step &) = delete;
    void operator()(const kernelset &k, int32_t lo, int32_t hi)
    {
        k.columns(cols, lo, hi, nullptr);
        k.rows(rows, lo, hi, rowkind::carried, true, true, best);
    }
};

/* One member's step over positions lo..hi-1 of a, again and again for some seconds: ns per position. */
double sweep(const kernelset &k, arrays &a, int32_t lo, int32_t hi, double seconds)
{
    step once(a);
    double busy = 0.0;
    int64_t done = 0;
    const clk::time_point until =
        clk::now() + std::chrono::duration_cast<clk::duration>(std::chrono::duration<double>(seconds));
    while (clk::now() < until) {
        const clk::time_point t0 = clk::now();
        for (int rep = 0; rep < 16; ++rep) once(k, lo, hi);
        busy += since(t0);
        done += 16;
    }
    return busy / double(done) / double(hi - lo) * 1e9;
}

/* A spinning barrier for T members, used again and again. */
class barrier {
    const int T;
    std::atomic<int> arrived{0}, round{0};

public:
    explicit barrier(int T) : T(T) {}
    void meet()
    {
        const int now = round.load(std::memory_order_acquire);
        if (arrived.fetch_add(1, std::memory_order_acq_rel) == T - 1) {
            arrived.store(0, std::memory_order_relaxed);
            round.store(now + 1, std::memory_order_release);
        } else {
            while (round.load(std::memory_order_acquire) == now) spinpause();
        }
    }
};

/* T members on arrays of their own, meeting after each of `steps` steps: seconds per step, wall and mean member work. */
struct meeting {
    double wall, work;
};

meeting meet(const kernelset &k, int T, int32_t slice, int32_t r, int steps)
{
    barrier b(T);
    std::vector<double> work(T);
    double wall = 0.0;
    auto member = [&](int t) {
        arrays own(64 + slice, r);
        step once(own);
        b.meet();  // every member's arrays made
        const clk::time_point start = clk::now();
        double busy = 0.0;
        for (int i = 0; i < steps; ++i) {
            const clk::time_point t0 = clk::now();
            once(k, 64, 64 + slice);
            busy += since(t0);
            b.meet();
        }
        work[t] = busy / steps;
        if (t == 0) wall = since(start) / steps;
    };
    std::vector<std::thread> others;
    for (int t = 1; t < T; ++t) others.emplace_back(member, t);
    member(0);
    for (std::thread &m : others) m.join();
    double mean = 0.0;
    for (double w : work) mean += w / T;
    return {wall, mean};
}

enum class layout { adjacent, apart, separate };

/* ns per position of each of T members on slices of `slice` positions in layout l, lowest first. */
std::vector<double> run(const kernelset &k, int T, int32_t slice, int32_t gap, int32_t r, layout l, double seconds)
{
    const int32_t stride = slice + (l == layout::apart ? gap : 0);
    arrays shared(l == layout::separate ? 1 : 64 + stride * T, r);
    std::vector<double> ns(T);
    std::atomic<int> ready{0};
    auto member = [&](int t) {
        arrays *own = nullptr;
        if (l == layout::separate) own = new arrays(64 + slice, r);
        ready.fetch_add(1);
        while (ready.load() < T) std::this_thread::yield();
        ns[t] = own ? sweep(k, *own, 64, 64 + slice, seconds)
                    : sweep(k, shared, 64 + t * stride, 64 + t * stride + slice, seconds);
        delete own;
    };
    std::vector<std::thread> others;
    for (int t = 1; t < T; ++t) others.emplace_back(member, t);
    member(0);
    for (std::thread &m : others) m.join();
    std::sort(ns.begin(), ns.end());
    return ns;
}

std::string option(int argc, char **argv, const char *name, const char *fallback)
{
    const size_t n = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return argv[i] + n + 1;
    return fallback;
}

}  // namespace

int main(int argc, char **argv)
{
    const int cpus = usablecpus();
    const int T =
        std::max(1, std::atoi(option(argc, argv, "--members", std::to_string(std::max(1, cpus - 1)).c_str()).c_str()));
    const int32_t gap = std::atoi(option(argc, argv, "--gap", "128").c_str());
    const int32_t r = std::max(1, std::atoi(option(argc, argv, "--r", "2").c_str()));
    const double seconds = std::atof(option(argc, argv, "--seconds", "0.3").c_str());
    // The environment's kernels (by default the widest), SSE2 in place of the scalar reference.
    const kernel kind = kernelfromenvironment() == kernel::scalar ? kernel::sse2 : kernelfromenvironment();
    const kernelset &k = kernelsof(kind);
    std::printf("usable CPUs %d; %s kernels, r = %d; ns per position per member (lowest / median / highest)\n\n", cpus,
                kernelnameof(kind).name, r);
    std::printf("%8s %8s | %-22s | %-22s | %-22s | %-22s\n", "slice", "members", "one thread", "adjacent",
                ("apart by " + std::to_string(gap)).c_str(), "private");
    const std::string slices = option(argc, argv, "--slices", "256,2048");
    for (const char *p = slices.c_str(); *p;) {
        const int32_t slice = std::max(8, std::atoi(p));
        const std::vector<double> one = run(k, 1, slice, gap, r, layout::adjacent, seconds);
        std::printf("%8d %8d | %6.2f                 ", slice, T, one[0]);
        for (layout l : {layout::adjacent, layout::apart, layout::separate}) {
            const std::vector<double> ns = run(k, T, slice, gap, r, l, seconds);
            std::printf("| %6.2f %6.2f %6.2f   ", ns.front(), ns[ns.size() / 2], ns.back());
        }
        std::printf("\n");
        while (*p && *p != ',') ++p;
        if (*p == ',') ++p;
    }

    const int steps = std::max(1, std::atoi(option(argc, argv, "--steps", "2000").c_str()));
    std::printf("\nmembers on arrays of their own, meeting after every step; us per step\n\n");
    std::printf("%8s %8s | %10s | %10s %12s %10s | %s\n", "slice", "members", "one thread", "wall", "member work",
                "work/wall", "T x one thread / wall");
    for (const char *p = slices.c_str(); *p;) {
        const int32_t slice = std::max(8, std::atoi(p));
        const meeting one = meet(k, 1, slice, r, steps), team = meet(k, T, slice, r, steps);
        std::printf("%8d %8d | %10.2f | %10.2f %12.2f %10.2f | %.2f\n", slice, T, one.wall * 1e6, team.wall * 1e6,
                    team.work * 1e6, team.work / team.wall, T * one.wall / team.wall);
        while (*p && *p != ',') ++p;
        if (*p == ',') ++p;
    }
    return 0;
}
