/*
 * roofline.cpp -- how near the kernels run to what this machine can do.
 *
 *   build/bench/roofline [--sizes=500,2000,8000,20000] [--ranks=1,2,4,8] [--seconds=0.2]
 *
 * On one thread, first the machine: small loops in this program measure
 * the rate of vector multiplies, adds and divisions (four lanes, AVX2, no
 * FMA; independent chains, so that throughput and not latency counts),
 * the bandwidth of loads and stores within the first-level cache (16 KB)
 * and the second (512 KB), and the time-stamp counter's rate.
 *
 * Then each kernel of a step on a range of n rows or columns, over data
 * of the size a call of that n holds (so that it comes from the cache a
 * call's would): mode 0's and the solver's columns (the pivot row's entry
 * and the column's update), mode 0's middle rows (multiplier, carried
 * entries, update and the next pivot column's entry), the solver's rows of
 * C (the same without carried entries) and the bottom rows, and mode 1's
 * rows through all their steps.  For each it prints the nanoseconds and
 * the time-stamp cycles of one row or column through one step, the floor
 * that the machine's figures give it (its products, sums, divisions and
 * bytes against their rates; the bytes at the first-level or second-level
 * rate, wherever its data fit), which of them sets the floor, and how far
 * above the floor the kernel runs.  Last, whole calls of mode 0, mode 1 and
 * the solver on one thread (r = 2), in ns per row or column step, the
 * serial part of each step included.
 *
 * The floor counts each operation as a vector one on four lanes and
 * assumes two multiplies and two adds a cycle where the loops measured no
 * more, and nothing else in the way: it is what the arithmetic and the
 * data allow, not what a schedule reaches.  Cycles are the time-stamp
 * counter's, at its fixed rate; a core that runs faster or slower than
 * that shows it in the ratios, not in the counts.
 */
#include "gateway/gateways.h"
#include "kernels/kernels.h"
#include "mexhost.h"
#include "steps/lanes.h"

#include <x86intrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using clk = std::chrono::steady_clock;
typedef double v4d __attribute__((vector_size(32)));
typedef double v8d __attribute__((vector_size(64)));

double since(clk::time_point t0) { return std::chrono::duration<double>(clk::now() - t0).count(); }

/* The fastest of some runs of f over about `seconds` in all, in seconds a run. */
template <typename F>
double fastest(F f, double seconds)
{
    double best = INFINITY, spent = 0.0;
    for (int k = 0; k < 3 || spent < seconds; ++k) {
        const clk::time_point t0 = clk::now();
        f();
        const double t = since(t0);
        best = std::min(best, t);
        spent += t;
        if (k > 10000) break;
    }
    return best;
}

// ---------------------------------------------------------------- the machine

/* The rates of one vector width. */
struct rates {
    int lanes;
    double mul, add;  // vector multiplies and adds a ns
    double div;       // vector divisions a ns
};

struct machine {
    double ticks;       // time-stamp counter per ns
    rates four, eight;  // AVX2 and AVX-512 vectors
    double l1, l2;      // bytes a ns, loads and stores together
};

const int chains = 12;

/* The chains of a loop unrolled, so that they live in registers. */
#define CHAINS _Pragma("GCC unroll 16")

/* Independent chains of one operation on vectors of V, `passes` times each: its throughput. */
enum class op { mul, add, div };

template <typename V, op O>
SELVANE_INLINE V chainsof(int64_t passes, double f)
{
    V a[chains], m;
    for (int l = 0; l < int(sizeof m / 8); ++l) m[l] = f;
    CHAINS
    for (int c = 0; c < chains; ++c)
        for (int l = 0; l < int(sizeof m / 8); ++l) a[c][l] = 1.0 + 0x1p-30 * c;
    for (int64_t p = 0; p < passes; ++p) {
        CHAINS
        for (int c = 0; c < chains; ++c) a[c] = O == op::mul ? a[c] * m : O == op::add ? a[c] + m : m / a[c];
    }
    V s = a[0];
    CHAINS
    for (int c = 1; c < chains; ++c) s = s + a[c];
    return s;
}

template <op O>
__attribute__((target("avx2"), noinline)) double loop4(int64_t passes, double f)
{
    return chainsof<v4d, O>(passes, f)[0];
}

template <op O>
__attribute__((target("avx512f"), noinline)) double loop8(int64_t passes, double f)
{
    return chainsof<v8d, O>(passes, f)[0];
}

/* a[i] = a[i]*f over n doubles, `passes` times: a load and a store a vector. */
__attribute__((target("avx2"), noinline)) void streamloop(double *a, int64_t n, int64_t passes, double f)
{
    const v4d m = {f, f, f, f};
    for (int64_t p = 0; p < passes; ++p)
        for (int64_t i = 0; i + 4 <= n; i += 4) {
            v4d v;
            std::memcpy(&v, a + i, sizeof v);
            v = v * m;
            std::memcpy(a + i, &v, sizeof v);
        }
}

machine measure(double seconds)
{
    machine m{};
    volatile double f = 1.0 + 0x1p-40;
    const int64_t passes = 2000000;
    const uint64_t c0 = __rdtsc();
    const clk::time_point t0 = clk::now();
    double sink = 0.0;
    auto rate = [&](double (*loop)(int64_t, double), int64_t p) {
        return chains * p / (fastest([&] { sink += loop(p, f); }, seconds) * 1e9);
    };
    m.four = {4, rate(loop4<op::mul>, passes), rate(loop4<op::add>, passes), rate(loop4<op::div>, passes / 8)};
    if (hasavx512())
        m.eight = {8, rate(loop8<op::mul>, passes), rate(loop8<op::add>, passes), rate(loop8<op::div>, passes / 8)};
    m.ticks = double(__rdtsc() - c0) / (since(t0) * 1e9);
    for (const int64_t bytes : {int64_t(16) << 10, int64_t(512) << 10}) {
        std::vector<double> a(size_t(bytes / 8), 1.0);
        const int64_t reps = (int64_t(256) << 20) / bytes;
        const double t = fastest([&] { streamloop(a.data(), bytes / 8, reps, f); }, seconds);
        (bytes < 65536 ? m.l1 : m.l2) = 2.0 * double(bytes) * reps / (t * 1e9);
        sink += a[0];
    }
    if (sink == 12345.0) std::printf(" ");
    return m;
}

// ---------------------------------------------------------------- the kernels

/* What one row or column does in one step: vector products, sums, divisions, and doubles loaded and stored. */
struct work {
    double mul, add, div, doubles;
};

// Counted from the routines of steps/ranges.h for R generator columns.
work columnwork(int R) { return {8.0 * R + 14, 8.0 * R + 5, 1, 4.0 * R + 6}; }
work carriedrowwork(int R) { return {8.0 * R + 22, 8.0 * R + 16, 1, 4.0 * R + 22}; }
work rowwork(int R) { return {8.0 * R + 14, 8.0 * R + 8, 1, 4.0 * R + 8}; }
work mvwork(int R) { return {8.0 * R + 8, 8.0 * R + 5, 1, 4.0 * R}; }

struct floorof {
    double cycles;
    const char *bound;
};

/* The fewest time-stamp cycles w can take on m at the rates v, its data within the first-level cache or the second. */
floorof floorfor(const machine &m, const rates &v, work w, bool inl1)
{
    const double lanes = v.lanes;
    const double bytes = 8.0 * w.doubles;
    const struct {
        double ns;
        const char *name;
    } bounds[] = {{w.mul / lanes / v.mul, "multiplies"},
                  {w.add / lanes / v.add, "adds"},
                  {w.div / lanes / v.div, "divisions"},
                  {bytes / (inl1 ? m.l1 : m.l2), inl1 ? "L1" : "L2"}};
    floorof f = {0.0, ""};
    for (const auto &b : bounds)
        if (b.ns * m.ticks > f.cycles) f = {b.ns * m.ticks, b.name};
    return f;
}

/* Synthetic data for the kernels on n positions and R generator columns, every entry finite and no nodes equal. */
struct arrays {
    int32_t n, R;
    std::vector<double> x, y, G, B, pcol, prow, diag, out, lprev, lcur, right, gz, bz, bnext;
    std::vector<int32_t> outcol;
    generators g;

    arrays(int32_t n, int32_t R)
        : n(n), R(R), x(2 * n), y(2 * n), G(2 * n * R), B(2 * n * R), pcol(2 * n), prow(2 * n), diag(2 * n), out(2 * n),
          lprev(2 * n), lcur(2 * n), right(2 * n), gz(2 * R), bz(2 * R), bnext(2 * R), outcol(n)
    {
        for (int32_t i = 0; i < n; ++i) {
            x[i] = 2.0 + 1e-3 * (i % 7);
            y[i] = std::cos(1e-3 * i);
            y[n + i] = std::sin(1e-3 * i);
            outcol[i] = 0;  // a middle row that never moved carries the first right column
        }
        for (size_t i = 0; i < G.size(); ++i) G[i] = B[i] = 0.5 + 1e-4 * double(i % 13);
        for (double *v : {pcol.data(), prow.data(), diag.data(), out.data(), lprev.data(), right.data()})
            for (int32_t i = 0; i < 2 * n; ++i) v[i] = 0.25 + 1e-3 * (i % 5);
        for (int32_t t = 0; t < 2 * R; ++t) gz[t] = bz[t] = bnext[t] = 1e-9 * (t + 1);
        g = {{x.data(), x.data() + n},
             {y.data(), y.data() + n},
             {G.data(), G.data() + n * R},
             {B.data(), B.data() + n * R},
             n,
             R,
             n,
             R};
    }
    carray half(std::vector<double> &v) { return {v.data(), v.data() + v.size() / 2}; }
    carray halfR(std::vector<double> &v) { return {v.data(), v.data() + R}; }
    columnpass columns() { return {&g, 0, halfR(gz), halfR(bz), {1.0, 0.0}, 1.0, half(prow), 0}; }
    rowpass rows()
    {
        return {&g, 0,          halfR(gz),  {1.0, 0.0}, 1.0,           half(pcol),  halfR(bnext), true,
                0,  half(prow), half(diag), half(out),  outcol.data(), half(lprev), half(lcur),   half(right)};
    }
};

struct measured {
    double ns;
    floorof f;
};

/* ns per row or column of one kernel call on all n positions, the fastest of several. */
template <typename F>
double perposition(F call, int32_t n, double seconds)
{
    return fastest(call, seconds) * 1e9 / n;
}

void kernelrows(const machine &m, const rates &v, const kernelset &k, const std::vector<int> &sizes,
                const std::vector<int> &ranks, double seconds)
{
    std::printf("\nKernels on %d lanes, one thread, one row or column through one step:\n", v.lanes);
    std::printf("%-24s %2s %6s %9s %9s %9s  %-10s %6s\n", "kernel", "R", "n", "ns", "cycles", "floor", "bound",
                "ratio");
    for (int R : ranks)
        for (int n : sizes) {
            arrays a(n, R);
            const bool inl1 = 16.0 * n * (R + 2) < 32768.0;
            const columnpass cp = a.columns();
            const rowpass rp = a.rows();
            candidate best = nocandidate();
            struct row {
                const char *name;
                work w;
                double ns;
            } rows[] = {
                {"columns", columnwork(R), perposition([&] { k.columns(cp, 0, n, nullptr); }, n, seconds)},
                {"rows, mode 0 middle", carriedrowwork(R),
                 perposition([&] { k.rows(rp, 0, n, rowkind::carried, true, true, best); }, n, seconds)},
                {"rows, solver's of C", rowwork(R),
                 perposition([&] { k.rows(rp, 0, n, rowkind::candidate, false, true, best); }, n, seconds)},
                {"rows, bottom and -I", rowwork(R),
                 perposition([&] { k.rows(rp, 0, n, rowkind::plain, false, true, best); }, n, seconds)},
            };
            for (const row &r : rows) {
                const floorof f = floorfor(m, v, r.w, inl1);
                const double cycles = r.ns * m.ticks;
                std::printf("%-24s %2d %6d %9.2f %9.1f %9.1f  %-10s %6.2f\n", r.name, R, n, r.ns, cycles, f.cycles,
                            f.bound, cycles / f.cycles);
            }
            // Mode 1: n rows through n/8 steps, each row's step one unit.
            const int32_t steps = std::max(1, n / 8);
            arrays b(n + steps, R);
            const generators g = b.g;
            const double ns = fastest([&] { k.mvrange(g, steps, steps, steps + n, mvside::rows); }, seconds) * 1e9 /
                              (double(n) * steps);
            const floorof f = floorfor(m, v, mvwork(R), true);
            std::printf("%-24s %2d %6d %9.2f %9.1f %9.1f  %-10s %6.2f\n", "mode 1, a row a step", R, n, ns,
                        ns * m.ticks, f.cycles, f.bound, ns * m.ticks / f.cycles);
        }
}

// ---------------------------------------------------------------- whole calls

std::vector<mexhost::cplx> points(int count, double radius, double turn, int period)
{
    std::vector<mexhost::cplx> p;
    for (int i = 0; i < count; ++i) p.push_back(std::polar(radius, 2 * M_PI * (i + turn) / period));
    return p;
}

std::vector<mexhost::cplx> values(int count, uint64_t seed)
{
    std::vector<mexhost::cplx> v;
    for (int i = 0; i < count; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const double re = double(seed >> 11) * 0x1p-53 - 0.5;
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        v.emplace_back(re, double(seed >> 11) * 0x1p-53 - 0.5);
    }
    return v;
}

double callseconds(mexhost::gateway fn, int nlhs, const std::vector<mexhost::array> &in, double seconds)
{
    std::vector<const mxArray *> p;
    for (const mexhost::array &a : in) p.push_back(a.get());
    return fastest([&] { mexhost::call(fn, nlhs, p); }, seconds);
}

void wholecalls(const machine &m, const std::vector<int> &sizes, double seconds)
{
    setenv("SELVANE_NUM_THREADS", "1", 1);
    std::printf("\nWhole calls on one thread, r = 2 (mode 0: n1 = n2 = n, pivoting; mode 1: n1 = n2 = n3 = n;\n"
                "the solver: C of order n, k = 1), per row or column step, the serial part included:\n");
    std::printf("%-8s %6s %10s %10s %9s\n", "call", "n", "ms", "ns", "cycles");
    for (int n : sizes) {
        using namespace mexhost;
        {
            const int rows = 3 * n, cols = 3 * n;
            std::vector<array> in;
            in.push_back(realscalar(0));
            in.push_back(realscalar(n));
            in.push_back(realscalar(n));
            in.push_back(complexvector(points(rows, 1.0, 0.0, 2 * rows)));
            in.push_back(complexvector(points(cols, 1.0, 0.5, 2 * rows)));
            in.push_back(complexmatrix(rows, 2, values(2 * rows, 1)));
            in.push_back(complexmatrix(cols, 2, values(2 * cols, 2)));
            in.push_back(realscalar(1));
            const double t = callseconds(mexFunction, 5, in, seconds);
            // Row and column steps: each middle position a row and a column, the side columns, the bottom rows.
            double steps = 0.0;
            for (int z = 0; z < 2 * n; ++z)
                steps += z < n ? 2.0 * n + (2.0 * n - z - 1) : 2.0 * (2 * n - z - 1) + n + (z - n + 1);
            std::printf("%-8s %6d %10.3f %10.2f %9.1f\n", "mode 0", n, t * 1e3, t * 1e9 / steps,
                        t * 1e9 / steps * m.ticks);
        }
        {
            std::vector<array> in;
            in.push_back(realscalar(1));
            in.push_back(realscalar(n));
            in.push_back(realscalar(n));
            in.push_back(complexvector(points(2 * n, 1.0, 0.0, 4 * n)));
            in.push_back(complexvector(points(2 * n, 1.0, 0.5, 4 * n)));
            in.push_back(complexmatrix(2 * n, 2, values(4 * n, 3)));
            in.push_back(complexmatrix(2 * n, 2, values(4 * n, 4)));
            in.push_back(realscalar(0));
            in.push_back(realscalar(n));
            const double t = callseconds(mexFunction, 5, in, seconds);
            const double steps = double(n) * 2.0 * n;
            std::printf("%-8s %6d %10.3f %10.2f %9.1f\n", "mode 1", n, t * 1e3, t * 1e9 / steps,
                        t * 1e9 / steps * m.ticks);
        }
        {
            std::vector<array> in;
            in.push_back(complexvector(points(n, 1.0, 0.0, 2 * n)));
            in.push_back(complexvector(points(n, 1.0, 0.5, 2 * n)));
            in.push_back(complexmatrix(n, 2, values(2 * n, 5)));
            in.push_back(complexmatrix(n, 2, values(2 * n, 6)));
            in.push_back(complexmatrix(n, 1, values(n, 7)));
            const double t = callseconds(cauchysolve, 1, in, seconds);
            // Each step: n rows and about n/2 + 1 columns.
            const double steps = double(n) * (1.5 * n);
            std::printf("%-8s %6d %10.3f %10.2f %9.1f\n", "solver", n, t * 1e3, t * 1e9 / steps,
                        t * 1e9 / steps * m.ticks);
        }
    }
}

std::vector<int> intlist(const char *text)
{
    std::vector<int> v;
    for (const char *p = text; *p;) {
        v.push_back(std::atoi(p));
        while (*p && *p != ',') ++p;
        if (*p == ',') ++p;
    }
    return v;
}

}  // namespace

int main(int argc, char **argv)
{
    std::vector<int> sizes = {500, 2000, 8000, 20000}, ranks = {1, 2, 4, 8};
    double seconds = 0.2;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--sizes=", 8) == 0) sizes = intlist(argv[i] + 8);
        else if (std::strncmp(argv[i], "--ranks=", 8) == 0) ranks = intlist(argv[i] + 8);
        else if (std::strncmp(argv[i], "--seconds=", 10) == 0) seconds = std::atof(argv[i] + 10);
        else {
            std::fprintf(stderr, "usage: roofline [--sizes=LIST] [--ranks=LIST] [--seconds=S]\n");
            return 2;
        }
    }
    // A CPU without the vector kernels has nothing here to measure: a note,
    // not a failure.
    if (!hasavx2()) {
        std::printf(
            "roofline: skipped, this CPU runs no AVX2 kernel (the roofline measures the AVX2 and AVX-512 ones)\n");
        return 0;
    }
    if (!hasavx512())
        std::printf(
            "note: the eight-lane rows are skipped, this CPU runs no AVX-512 kernel (it needs AVX-512 F, DQ, VL "
            "and BW)\n");
    const machine m = measure(seconds);
    std::printf("The machine, one thread: time-stamp counter %.2f GHz; %.1f bytes loaded and stored a ns within\n"
                "16 KB, %.1f within 512 KB; vector operations a ns:\n",
                m.ticks, m.l1, m.l2);
    for (const rates *v : {&m.four, &m.eight})
        if (v->lanes > 0)
            std::printf("  %d lanes: %.2f multiplies, %.2f adds, %.3f divisions\n", v->lanes, v->mul, v->add, v->div);
    kernelrows(m, m.four, kernelsof(kernel::avx2), sizes, ranks, seconds);
    if (hasavx512()) kernelrows(m, m.eight, kernelsof(kernel::avx512), sizes, ranks, seconds);
    wholecalls(m, sizes, seconds);
    return 0;
}
