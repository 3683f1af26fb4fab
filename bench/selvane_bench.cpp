/*
 * selvane_bench.cpp -- how fast selvane eliminates, against dense Gaussian
 * elimination of the same leading block and against the machine's peak.
 *
 * Problems.  For a size n and a generator width r, n1 = n2 = n (and n3 = n):
 *
 *   mode 0  the working matrix of n1+2*n2 rows and 2*n1+n2 columns; its
 *           leading (n1+n2) x (n1+n2) block is eliminated with pivoting;
 *   mode 1  the (n1+n2) x (n1+n3) matrix whose leading n1 x n1 block is -I.
 *
 * The nodes lie on two interlaced sets of the unit circle: x_i = w^(2i) and
 * y_j = w^(2j+1), w = exp(i*pi/N), N = max(rows, columns), so no x meets a y
 * and every pivot of the mode-0 runs stays far above eps times the largest
 * (a run that stops with flag 1 is reported as an error, not timed).  The
 * generators are uniform in [-1,1) + [-1,1)i, drawn from a 64-bit xorshift
 * generator and turned into doubles exactly, real part first.  w comes from
 * its Taylor series and its powers from repeated products, all in plain
 * double arithmetic, so the inputs are the same bits whatever compiler or
 * library builds the program.
 *
 * "selvane" is one call of mexFunction through the stand-in host (copies of
 * the inputs included).  "dense" forms the same matrix from the generators,
 * with the same identity, zero and unit blocks, and eliminates the same
 * leading columns by plain Gaussian elimination (partial pivoting over the
 * same candidate rows in mode 0, none in mode 1; rows whose multiplier is
 * zero are skipped).  Random generators do not agree with the fixed blocks
 * through the displacement equation, so the two results describe different
 * Schur complements and are not compared: the program measures the work.
 * The dense work does not depend on r; it is timed once per (mode, n), at
 * r = 2, and only up to --dense_upto, since it grows as n^3.
 *
 * Flop counts behind the GFlop/s figures (a complex multiply-add is 8 flops):
 *
 *   mode 0  16*r*(n1+2*n2)*(2*n1+n2): 16*r per entry of the working matrix,
 *           a nominal count (the steps do about 0.6 of it: see bench/README.md);
 *   mode 1  16*r*n1*(n2+n3): each of the n1 steps evaluates n2+n3 entries of
 *           r multiply-adds and updates as many generator rows of r entries.
 *
 * Sections of the run, each a family of benchmarks that --benchmark_filter
 * can pick:
 *
 *   peak/sse2, peak/avx2, peak/avx512 the non-FMA peak of one core: independent
 *                                    vector multiplies and adds;
 *   mode0/selvane/n:N/r:R, mode1/... selvane with the kernel and thread count
 *                                    that the environment gives (default: auto);
 *   mode0/dense/n:N, mode1/dense/... dense Gaussian elimination;
 *   kernel/modeM/n:N/r:R/K           SELVANE_KERNEL = scalar, sse2, avx2, avx512,
 *                                    auto at SELVANE_NUM_THREADS = 1;
 *   threads/modeM/n:N/r:R/t:T        SELVANE_NUM_THREADS = T, kernel as given;
 *   defaults/modeM/n:N/r:2           SELVANE_NUM_THREADS unset (the module's
 *                                    default count) against SELVANE_NUM_THREADS=1,
 *                                    the two calls interleaved, at sizes up to
 *                                    tens of thousands (only O(n*r) memory).
 *
 * The sections of a kernel this CPU does not run (by the module's own check,
 * kernels/cpu.h) are left out with a note after the run; only a failed call
 * or a small-pivot stop makes the exit status 1.
 *
 * The core reads both variables at every call, so the program sets them
 * around each benchmark and restores them after it.  At the end it prints the
 * tables: peak, time and GFlop/s with dense/selvane for each (mode, n, r),
 * the kernel and thread speed-ups, and the default thread count against one
 * thread, from the fastest repetition of each case when
 * --benchmark_repetitions is given.
 *
 * --busy=K runs every section while another program takes K CPUs: a child
 * process, forked before the first benchmark, spins K threads on plain
 * arithmetic until the run ends.  The first benchmark starts 100 ms after the
 * fork, so no time includes the child's start; the child is killed and
 * reaped when the benchmarks end, and dies with the program in any case
 * (PR_SET_PDEATHSIG), so none is ever left behind.
 *
 *   selvane_bench [--sizes=250,500,1000,2000,4000] [--ranks=1,2,4,8]
 *                 [--dense_upto=2000] [--scaling=2000,2] [--threads=1,2,4,8,C]
 *                 [--defaults=500,...,20000] [--defaults1=500,...,16000]
 *                 [--defaults_calls=5] [--busy=K]
 *                 [--benchmark_filter=...] [--benchmark_min_time=...] ...
 */
#include "gateway/gateways.h"
#include "kernels/kernels.h"
#include "mexhost.h"
#include "sharing/environment.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using mexhost::cplx;

// Why this CPU cannot run the sections of a kernel or peak (by the module's
// own check, kernels/kernelnames.h), or nullptr: a note, not an error; one
// string a kernel, by which the notes are grouped.
const char *missing(const std::string &isa)
{
    static std::string why[nkernels];
    const kernelname *k = kernelnamed(isa.c_str());
    if (k == nullptr || cpuruns(*k)) return nullptr;
    std::string &w = why[int(k->id)];
    if (w.empty()) w = whymissing(*k);
    return w.c_str();
}

// The values of SELVANE_KERNEL that the kernel sections take: every kernel, then auto.
std::vector<std::string> kernelvalues()
{
    std::vector<std::string> v;
    for (const kernelname &k : kernelnames) v.push_back(k.name);
    v.push_back("auto");
    return v;
}

// ---------------------------------------------------------------- inputs

// xorshift64*: a 64-bit state stirred by shifts and xors, scrambled by one
// product for output.  uniform() is exact: the top 53 bits k give k*2^-52
// in [0, 2), and subtracting 1 rounds nothing.
struct xorshift {
    uint64_t s;
    uint64_t next()
    {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 2685821657736338717ull;
    }
    double uniform() { return double(next() >> 11) * 0x1p-52 - 1.0; }
};

cplx times(cplx a, cplx b)
{
    const double re = a.real() * b.real() - a.imag() * b.imag();
    const double im = a.real() * b.imag() + a.imag() * b.real();
    return {re, im};
}

// exp(i*phi) from the Taylor series of cos and sin in Horner form, for
// 0 < phi <= pi/2: the first terms left out are below 4e-6 there, and far
// below rounding at the sizes measured (phi = pi/N).
cplx expi(double phi)
{
    const double q = phi * phi;
    const double c = 1.0 - q / 2.0 * (1.0 - q / 12.0 * (1.0 - q / 30.0 * (1.0 - q / 56.0 * (1.0 - q / 90.0))));
    const double s = phi * (1.0 - q / 6.0 * (1.0 - q / 20.0 * (1.0 - q / 42.0 * (1.0 - q / 72.0))));
    return {c, s};
}

struct problem {
    int mode, n1, n2, n3, r;
    int rows, cols;                // of the matrix
    std::vector<cplx> x, y, G, B;  // G rows x r, B cols x r, column-major
};

problem makeproblem(int mode, int n, int r)
{
    problem p{mode, n, n, n, r, 0, 0, {}, {}, {}, {}};
    p.rows = mode == 0 ? p.n1 + 2 * p.n2 : p.n1 + p.n2;
    p.cols = mode == 0 ? 2 * p.n1 + p.n2 : p.n1 + p.n3;
    const int N = std::max(p.rows, p.cols);
    const cplx w = expi(3.141592653589793 / N);
    cplx z = 1.0;  // w^k, k = 0, 1, ...: even powers to x, odd ones to y
    for (int k = 0; k < 2 * N; ++k, z = times(z, w)) {
        if (k % 2 == 0 && k / 2 < p.rows) p.x.push_back(z);
        if (k % 2 == 1 && k / 2 < p.cols) p.y.push_back(z);
    }
    xorshift gen{0x9e3779b97f4a7c15ull ^ (1000u * uint64_t(n) + 10u * uint64_t(r) + uint64_t(mode))};
    auto draw = [&gen](std::vector<cplx> &v, int count) {
        for (int k = 0; k < count; ++k) {
            const double re = gen.uniform();
            const double im = gen.uniform();
            v.emplace_back(re, im);
        }
    };
    draw(p.G, p.rows * r);
    draw(p.B, p.cols * r);
    return p;
}

// Mode 0 with block sizes n1, n2: the working matrix's nodes interlaced on the unit circle, random generators.
problem makeproblem0(int n1, int n2, int r)
{
    problem p{0, n1, n2, 0, r, n1 + 2 * n2, 2 * n1 + n2, {}, {}, {}, {}};
    const int N = std::max(p.rows, p.cols);
    const cplx w = expi(3.141592653589793 / N);
    cplx z = 1.0;
    for (int k = 0; k < 2 * N; ++k, z = times(z, w)) {
        if (k % 2 == 0 && k / 2 < p.rows) p.x.push_back(z);
        if (k % 2 == 1 && k / 2 < p.cols) p.y.push_back(z);
    }
    xorshift gen{0x2545f4914f6cdd1dull ^ (1000u * uint64_t(n2) + 10u * uint64_t(r) + uint64_t(n1))};
    for (std::vector<cplx> *v : {&p.G, &p.B})
        for (int k = 0; k < (v == &p.G ? p.rows : p.cols) * r; ++k) {
            const double re = gen.uniform();
            const double im = gen.uniform();
            v->emplace_back(re, im);
        }
    return p;
}

double flopcount(int mode, int n, int r)
{
    const double n1 = n, n2 = n, n3 = n;
    return mode == 0 ? 16.0 * r * (n1 + 2 * n2) * (2 * n1 + n2) : 16.0 * r * n1 * (n2 + n3);
}

// ---------------------------------------------------------------- environment

// Sets an environment variable for the life of the object (nothing when the
// value is empty), then restores what was there before.
class envsetting {
public:
    envsetting(const char *name, const std::string &value) : name(name)
    {
        if (value.empty()) return;
        if (const char *old = std::getenv(name)) before = old;
        setenv(name, value.c_str(), 1);
        active = true;
    }
    ~envsetting()
    {
        if (!active) return;
        if (before) setenv(name, before->c_str(), 1);
        else unsetenv(name);
    }
    envsetting(const envsetting &) = delete;
    envsetting &operator=(const envsetting &) = delete;

private:
    const char *name;
    std::optional<std::string> before;
    bool active = false;
};

// Removes an environment variable for the life of the object, then puts
// back what was there before.
class envcleared {
public:
    explicit envcleared(const char *name) : name(name)
    {
        if (const char *old = std::getenv(name)) before = old;
        unsetenv(name);
    }
    ~envcleared()
    {
        if (before) setenv(name, before->c_str(), 1);
    }
    envcleared(const envcleared &) = delete;
    envcleared &operator=(const envcleared &) = delete;

private:
    const char *name;
    std::optional<std::string> before;
};

// The first three fields of /proc/loadavg, or nothing.
std::string loadaverage()
{
    std::string out;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        char a[32], b[32], c[32];
        if (std::fscanf(f, "%31s %31s %31s", a, b, c) == 3) out = std::string(a) + " " + b + " " + c;
        std::fclose(f);
    }
    return out;
}

int cpucount()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return int(sysconf(_SC_NPROCESSORS_ONLN));
    return CPU_COUNT(&set);
}

// ---------------------------------------------------------------- structured

// The inputs of one mexFunction call on problem (mode, n, r), pivoting on.
struct selvanecall {
    explicit selvanecall(int mode, int n, int r)
    {
        const problem p = makeproblem(mode, n, r);
        x = mexhost::complexvector(p.x), y = mexhost::complexvector(p.y);
        G = mexhost::complexmatrix(p.rows, r, p.G), B = mexhost::complexmatrix(p.cols, r, p.B);
        m = mexhost::realscalar(mode), n1 = mexhost::realscalar(p.n1), n2 = mexhost::realscalar(p.n2);
        pivot = mexhost::realscalar(1), n3 = mexhost::realscalar(p.n3);
        in = {m.get(), n1.get(), n2.get(), x.get(), y.get(), G.get(), B.get(), pivot.get(), n3.get()};
    }

    // One call; an empty string when it returned with flag 0, otherwise what
    // went wrong.
    std::string run() const
    {
        mexhost::callresult res = mexhost::call(mexFunction, 5, in);
        if (!res.ok()) return res.error.empty() ? "error" : res.error;
        if (mxGetPr(res.outputs[4].get())[0] != 0.0) return "small-pivot stop";
        benchmark::DoNotOptimize(mxGetPr(res.outputs[2].get()));
        return "";
    }

    mexhost::array x, y, G, B, m, n1, n2, pivot, n3;
    std::vector<const mxArray *> in;
};

// Times mexFunction on problem (mode, n, r); kernel and threads, when not
// empty, go to SELVANE_KERNEL and SELVANE_NUM_THREADS for the run.
void selvanerun(benchmark::State &state, int mode, int n, int r, const std::string &kernel, const std::string &threads)
{
    const selvanecall c(mode, n, r);
    const envsetting kernelvar("SELVANE_KERNEL", kernel), threadsvar("SELVANE_NUM_THREADS", threads);
    for (auto _ : state) {
        const std::string err = c.run();
        if (!err.empty()) {
            state.SkipWithError(err.c_str());
            break;
        }
    }
    state.counters["flops"] = benchmark::Counter(flopcount(mode, n, r), benchmark::Counter::kIsIterationInvariantRate);
}

// ---------------------------------------------------------------- two sides timed side by side

// The fastest call of each of two sides, timed interleaved.
struct interleaved {
    double best[2] = {INFINITY, INFINITY};  // seconds, by side
    int calls = 0;                          // calls of each side
    std::string err;                        // what went wrong, or empty
};

// Calls of sides 0 and 1 interleaved, taking turns at going first, so that
// both see the same machine: at least two of each (one when maxcalls is 1),
// at most maxcalls, and no more once the whole has taken two seconds.  For
// each call, setup(side) makes what the side needs (its environment) and
// holds it while call(side) is timed; call returns "" when the call went
// well, else what went wrong, which ends the calls.
template <typename setupfn, typename callfn>
interleaved bestof(int maxcalls, setupfn setup, callfn call)
{
    using clock = std::chrono::steady_clock;
    interleaved r;
    const auto start = clock::now();
    while (r.err.empty() && r.calls < maxcalls &&
           (r.calls < 2 || std::chrono::duration<double>(clock::now() - start).count() < 2.0)) {
        for (int k = 0; k < 2 && r.err.empty(); ++k) {
            const int side = (k + r.calls) % 2;  // who goes first alternates
            const auto held = setup(side);
            const auto t0 = clock::now();
            r.err = call(side);
            r.best[side] = std::min(r.best[side], std::chrono::duration<double>(clock::now() - t0).count());
            (void)held;
        }
        ++r.calls;
    }
    return r;
}

// ---------------------------------------------------------------- the solver

// The solver against the route it replaced, side by side: cauchysolve on
// C*z = b, C of order n with r = 2 generator columns and k = 1 right-hand
// side, and selvane in mode 0 on the working matrix that selvane_solve
// formerly eliminated for the same system (n1 = k, n2 = n, r + 2 + k
// generator columns, pivoting).  Both on the same nodes (interlaced on the
// unit circle) and random generators.
struct solvecalls {
    explicit solvecalls(int n)
    {
        // x and y interlaced on the unit circle; G, B (r = 2) and b (k = 1) random.
        const problem p = makeproblem0(0, n, 3);  // 2n row nodes, n column nodes
        std::vector<cplx> x(p.x.begin(), p.x.begin() + n), G(p.G.begin(), p.G.begin() + 2 * n);
        std::vector<cplx> B(p.B.begin(), p.B.begin() + 2 * n), b(p.B.begin() + 2 * n, p.B.begin() + 3 * n);
        for (int i = 0; i < n; ++i) G[size_t(n + i)] = p.G[size_t(2 * n + i)];  // G's second column
        sx = mexhost::complexvector(x), sy = mexhost::complexvector(p.y);
        sG = mexhost::complexmatrix(n, 2, G), sB = mexhost::complexmatrix(n, 2, B),
        sb = mexhost::complexmatrix(n, 1, b);
        solve = {sx.get(), sy.get(), sG.get(), sB.get(), sb.get()};
        const problem q = makeproblem0(1, n, 5);
        m = mexhost::realscalar(0), n1 = mexhost::realscalar(1), n2 = mexhost::realscalar(n),
        piv = mexhost::realscalar(1);
        x0 = mexhost::complexvector(q.x), y0 = mexhost::complexvector(q.y);
        G0 = mexhost::complexmatrix(q.rows, 5, q.G), B0 = mexhost::complexmatrix(q.cols, 5, q.B);
        mode0 = {m.get(), n1.get(), n2.get(), x0.get(), y0.get(), G0.get(), B0.get(), piv.get()};
    }

    // One call of either; an empty string when it returned normally, with flag 0.
    std::string run(bool solver) const
    {
        mexhost::callresult res = solver ? mexhost::call(cauchysolve, 1, solve) : mexhost::call(mexFunction, 5, mode0);
        if (!res.ok()) return res.error.empty() ? "error" : res.error;
        if (!solver && mxGetPr(res.outputs[4].get())[0] != 0.0) return "small-pivot stop";
        return "";
    }

    mexhost::array sx, sy, sG, sB, sb, m, n1, n2, piv, x0, y0, G0, B0;
    std::vector<const mxArray *> solve, mode0;
};

struct solvetimes {
    double solver = 0, mode0 = 0;  // fastest call of each
    int calls = 0;
};
std::map<std::string, solvetimes> solvemeasured;  // by benchmark name

// Calls of both, interleaved (bestof), at the thread count of the
// environment (SELVANE_NUM_THREADS=1 unless --solve_threads says
// otherwise).  The manual time is the solver's fastest.
void solvecompare(benchmark::State &state, const std::string &name, int n, int maxcalls, const std::string &threads)
{
    const solvecalls c(n);
    const envsetting threadsvar("SELVANE_NUM_THREADS", threads);
    for (auto _ : state) {
        // Side 0: the solver, side 1: the mode-0 route.
        const interleaved r = bestof(
            maxcalls, [](int) { return 0; }, [&c](int side) { return c.run(side == 0); });
        if (!r.err.empty()) {
            state.SkipWithError(r.err.c_str());
            break;
        }
        state.SetIterationTime(r.best[0]);
        solvetimes &t = solvemeasured[name];
        t = {t.calls == 0 ? r.best[0] : std::min(t.solver, r.best[0]),
             t.calls == 0 ? r.best[1] : std::min(t.mode0, r.best[1]), t.calls + r.calls};
    }
}

// ---------------------------------------------------------------- default count

// The fastest call of each side of a defaults benchmark, in seconds.
struct defaultstimes {
    double one = 0, def = 0;  // SELVANE_NUM_THREADS=1, unset
    int calls = 0;            // calls of each
};
std::map<std::string, defaultstimes> defaultsmeasured;  // by benchmark name

// The environment of a side of a defaults benchmark, while it lives:
// SELVANE_NUM_THREADS=1 for side 0, unset for side 1.
struct threadcountside {
    explicit threadcountside(int side)
    {
        if (side == 0) one.emplace("SELVANE_NUM_THREADS", "1");
        else unset.emplace("SELVANE_NUM_THREADS");
    }
    std::optional<envsetting> one;
    std::optional<envcleared> unset;
};

// The default thread count against one thread on problem (mode, n, r): calls
// at SELVANE_NUM_THREADS=1 and with it unset, interleaved (bestof, whose
// two seconds matter here: a mode-0 call at n = 20000 takes seconds).
// One benchmark iteration, whose manual time is the fastest default call.
void defaultsrun(benchmark::State &state, const std::string &name, int mode, int n, int r, int maxcalls)
{
    const selvanecall c(mode, n, r);
    for (auto _ : state) {
        // Side 0: one thread, side 1: the default count.
        const interleaved t = bestof(
            maxcalls, [](int side) { return threadcountside(side); }, [&c](int) { return c.run(); });
        if (!t.err.empty()) {
            state.SkipWithError(t.err.c_str());
            break;
        }
        state.SetIterationTime(t.best[1]);
        defaultstimes &d = defaultsmeasured[name];
        if (d.calls == 0 || t.best[0] < d.one) d.one = t.best[0];
        if (d.calls == 0 || t.best[1] < d.def) d.def = t.best[1];
        d.calls += t.calls;
    }
}

// ---------------------------------------------------------------- busy CPUs

// A separate program that keeps CPUs busy: a forked child whose threads spin
// on plain arithmetic until it is killed.  It is started before the timed
// sections and given 100 ms to get going, so no time includes its start; it
// is killed and reaped by the destructor, and PR_SET_PDEATHSIG kills it if
// the program ends any other way (a signal, exit() from a library).
volatile double spinsink;  // what the spinning threads compute, so that they do compute it

class busycpus {
public:
    explicit busycpus(int count) : count(count)
    {
        if (count <= 0) return;
        const pid_t parent = getpid();
        std::fflush(nullptr);  // nothing buffered is written twice
        pid = fork();
        if (pid < 0) {
            std::fprintf(stderr, "selvane_bench: cannot fork the busy process: %s\n", std::strerror(errno));
            return;
        }
        if (pid == 0) child(count, parent);
        const timespec pause{0, 100 * 1000 * 1000};
        nanosleep(&pause, nullptr);
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) != 0) {  // gone already
            std::fprintf(stderr, "selvane_bench: the busy process ended at its start\n");
            pid = -1;
        }
    }
    ~busycpus() { stop(); }
    busycpus(const busycpus &) = delete;
    busycpus &operator=(const busycpus &) = delete;

    bool ok() const { return count <= 0 || pid > 0; }
    pid_t process() const { return pid; }

    void stop()
    {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
    }

private:
    int count;
    pid_t pid = -1;

    // Products and sums that stay finite and normal for ever; every few
    // million operations, a look at whether the parent is still there.
    static void *spin(void *arg)
    {
        const pid_t parent = *static_cast<const pid_t *>(arg);
        double a = 1.0, b = 0.0;
        for (;;) {
            for (int k = 0; k < (1 << 22); ++k) a = a * 0.9999999 + 1e-7, b = b * 0.5 + a;
            spinsink = a + b;
            if (getppid() != parent) _exit(0);
        }
        return nullptr;
    }

    [[noreturn]] static void child(int count, pid_t parent)
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(0);  // the parent ended before prctl
        static pid_t p;
        p = parent;
        for (int t = 1; t < count; ++t) {
            pthread_t id;
            if (pthread_create(&id, nullptr, spin, &p) != 0) _exit(1);
        }
        spin(&p);
        _exit(0);
    }
};

// ---------------------------------------------------------------- dense

// A rows x cols complex matrix, split, row-major.
struct dense {
    int rows, cols;
    std::vector<double> re, im;
    dense(int m, int n) : rows(m), cols(n), re(size_t(m) * n), im(size_t(m) * n) {}
    size_t at(int i, int j) const { return size_t(i) * cols + j; }
    void set(int i, int j, double a, double b) { re[at(i, j)] = a, im[at(i, j)] = b; }
};

// C(i,j) from the generators, as the routines compute it.
void cauchy(const problem &p, dense &a, int i, int j)
{
    double sre = 0, sim = 0;
    for (int k = 0; k < p.r; ++k) {
        const cplx g = p.G[size_t(i) + size_t(k) * p.rows], b = p.B[size_t(j) + size_t(k) * p.cols];
        sre += g.real() * b.real() + g.imag() * b.imag();
        sim += b.real() * g.imag() - g.real() * b.imag();
    }
    const double dre = p.x[i].real() - p.y[j].real(), dim = p.x[i].imag() - p.y[j].imag();
    const double w = 1.0 / (dre * dre + dim * dim);
    a.set(i, j, (sre * dre + sim * dim) * w, w * (sim * dre - sre * dim));
}

// The matrix of the mode: generator entries and the blocks the mode fixes.
void form(const problem &p, dense &a)
{
    const int n1 = p.n1, n2 = p.n2;
    for (int i = 0; i < p.rows; ++i)
        for (int j = 0; j < p.cols; ++j) {
            if (p.mode == 1) {
                if (i < n1 && j < n1) a.set(i, j, i == j ? -1.0 : 0.0, 0.0);
                else cauchy(p, a, i, j);
            } else if (i < n1) {  // top: identity | generators | zero
                if (j < n1) a.set(i, j, i == j ? 1.0 : 0.0, 0.0);
                else if (j < n1 + n2) cauchy(p, a, i, j);
                else a.set(i, j, 0.0, 0.0);
            } else if (i < n1 + n2) {  // middle: generators, zero diagonal
                if (j == i) a.set(i, j, 0.0, 0.0);
                else cauchy(p, a, i, j);
            } else {  // bottom row n1+n2+b: zero | 0..0 1 generators | generators
                const int b = i - n1 - n2;
                if (j < n1 + b) a.set(i, j, 0.0, 0.0);
                else if (j == n1 + b) a.set(i, j, 1.0, 0.0);
                else cauchy(p, a, i, j);
            }
        }
}

// Eliminate columns 0..ncols-1 of a, choosing each pivot by |re|+|im| among
// rows c..candidates-1 (no choice when candidates <= c+1).
void eliminate(dense &a, int ncols, int candidates)
{
    for (int c = 0; c < ncols; ++c) {
        int f = c;
        double best = std::fabs(a.re[a.at(c, c)]) + std::fabs(a.im[a.at(c, c)]);
        for (int i = c + 1; i < candidates; ++i) {
            const double m = std::fabs(a.re[a.at(i, c)]) + std::fabs(a.im[a.at(i, c)]);
            if (m > best) best = m, f = i;
        }
        if (f != c)
            for (int j = 0; j < a.cols; ++j) {
                std::swap(a.re[a.at(c, j)], a.re[a.at(f, j)]);
                std::swap(a.im[a.at(c, j)], a.im[a.at(f, j)]);
            }
        const double pre = a.re[a.at(c, c)], pim = a.im[a.at(c, c)];
        const double w = 1.0 / (pre * pre + pim * pim);
        const double *ure = &a.re[a.at(c, 0)], *uim = &a.im[a.at(c, 0)];
        for (int i = c + 1; i < a.rows; ++i) {
            double *vre = &a.re[a.at(i, 0)], *vim = &a.im[a.at(i, 0)];
            const double lre = (vre[c] * pre + vim[c] * pim) * w, lim = w * (vim[c] * pre - vre[c] * pim);
            if (lre == 0.0 && lim == 0.0) continue;
            for (int j = c + 1; j < a.cols; ++j) {
                const double tre = lre * ure[j] - lim * uim[j], tim = lre * uim[j] + lim * ure[j];
                vre[j] -= tre;
                vim[j] -= tim;
            }
            vre[c] = lre, vim[c] = lim;
        }
    }
}

void denserun(benchmark::State &state, int mode, int n)
{
    const problem p = makeproblem(mode, n, 2);
    for (auto _ : state) {
        dense a(p.rows, p.cols);
        form(p, a);
        if (mode == 0) eliminate(a, p.n1 + p.n2, p.n1 + p.n2);
        else eliminate(a, p.n1, 0);
        benchmark::DoNotOptimize(a.re.data());
        benchmark::ClobberMemory();
    }
}

// ---------------------------------------------------------------- peak

typedef double v2d __attribute__((vector_size(16)));
typedef double v4d __attribute__((vector_size(32)));
typedef double v8d __attribute__((vector_size(64)));

// Six chains of products and six of sums, independent of each other, so that
// the multiply and add units have enough work in flight to hide their
// latency: 12 vector operations per pass, one flop per lane each.  The
// starting values differ so that no two chains are the same computation.
template <class V>
inline __attribute__((always_inline)) double peakloop(long passes, double factor, double term)
{
    V p0 = V{} + 1.0, p1 = V{} + 1.1, p2 = V{} + 1.2, p3 = V{} + 1.3, p4 = V{} + 1.4, p5 = V{} + 1.5;
    V s0 = V{} + 0.0, s1 = V{} + 0.1, s2 = V{} + 0.2, s3 = V{} + 0.3, s4 = V{} + 0.4, s5 = V{} + 0.5;
    for (long k = 0; k < passes; ++k) {
        p0 *= factor, p1 *= factor, p2 *= factor, p3 *= factor, p4 *= factor, p5 *= factor;
        s0 += term, s1 += term, s2 += term, s3 += term, s4 += term, s5 += term;
    }
    const V t = ((p0 + p1) + (p2 + p3)) + ((p4 + p5) + ((s0 + s1) + (s2 + s3)) + (s4 + s5));
    double sum = 0.0;
    for (size_t l = 0; l < sizeof(V) / sizeof(double); ++l) sum += t[l];
    return sum;
}

double peaksse2(long passes, double factor, double term) { return peakloop<v2d>(passes, factor, term); }

__attribute__((target("avx2"))) double peakavx2(long passes, double factor, double term)
{
    return peakloop<v4d>(passes, factor, term);
}

__attribute__((target("avx512f,avx512dq,avx512vl,avx512bw"))) double peakavx512(long passes, double factor, double term)
{
    return peakloop<v8d>(passes, factor, term);
}

const long peakpasses = 1L << 20;  // per iteration: a few milliseconds

double peakflops(int lanes) { return 12.0 * lanes * peakpasses; }

void peakrun(benchmark::State &state, int lanes)
{
    // Factor and term near 1 and 0 keep the chains finite and normal over
    // any number of passes; read from a volatile so nothing is folded.
    volatile double factor = 1.0 + 0x1p-40, term = 0x1p-40;
    for (auto _ : state)
        benchmark::DoNotOptimize(lanes == 8   ? peakavx512(peakpasses, factor, term)
                                 : lanes == 4 ? peakavx2(peakpasses, factor, term)
                                              : peaksse2(peakpasses, factor, term));
    state.counters["flops"] = benchmark::Counter(peakflops(lanes), benchmark::Counter::kIsIterationInvariantRate);
}

// ---------------------------------------------------------------- report

// What a benchmark measured, for the tables.
struct caseinfo {
    std::string section;  // peak, selvane, dense, kernel, threads, defaults
    int mode = 0, n = 0, r = 0, threads = 0;
    std::string kernel;  // the kernel of a kernel run, the ISA of a peak run
    double flops = 0;    // per iteration
    int seq = 0;         // order of registration, the order of the tables
};

// The console report as it runs, then the tables.
class tablereporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: a report piped to a file stays plain text.
    explicit tablereporter(const std::map<std::string, caseinfo> &cases)
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular), cases(cases)
    {
    }

    // The machine the tables describe: CPUs kept busy by the child of
    // --busy (and its process id), the load average before the run.
    void machine(int busy, pid_t pid, const std::string &load) { busycount = busy, busypid = pid, loadbefore = load; }

    // Whether a benchmark failed: a host error or a small-pivot stop (the
    // sections of a kernel the CPU lacks are not registered at all).
    bool failed() const { return failures > 0; }

    // The sections left out, for want of a kernel, and why.
    void skipped(const std::string &name, const char *why) { skips.emplace_back(name, why); }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred) ++failures;
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
            const std::string &name = run.run_name.function_name;
            if (!cases.count(name)) continue;
            const double t = run.real_accumulated_time / double(run.iterations);
            auto it = seconds.find(name);
            if (it == seconds.end() || t < it->second) seconds[name] = t;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        kernelline();
        peaktable();
        maintable();
        kerneltable();
        threadtable();
        defaultstable();
        solvetable();
    }

private:
    const std::map<std::string, caseinfo> &cases;
    std::map<std::string, double> seconds;  // fastest time per iteration
    int failures = 0;
    std::vector<std::pair<std::string, const char *>> skips;
    int busycount = 0;
    pid_t busypid = -1;
    std::string loadbefore;

    std::vector<std::pair<const caseinfo *, double>> measured(const std::string &section) const
    {
        std::vector<std::pair<const caseinfo *, double>> out;
        for (const auto &e : cases)
            if (e.second.section == section && seconds.count(e.first)) out.emplace_back(&e.second, seconds.at(e.first));
        std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.first->seq < b.first->seq; });
        return out;
    }

    static double gflops(const caseinfo &c, double t) { return c.flops / t * 1e-9; }

    double avx2peak() const
    {
        for (const auto &[c, t] : measured("peak"))
            if (c->kernel == "avx2") return gflops(*c, t);
        return 0.0;
    }

    // The instruction sets of the figures: what this CPU runs, what the
    // environment's kernel is here, and the sections left out and why.
    void kernelline() const
    {
        const char *asked = std::getenv("SELVANE_KERNEL");
        std::printf("\nKernels this CPU runs: %s; SELVANE_KERNEL=%s runs %s\n", kernelsthiscpuruns().c_str(),
                    asked ? asked : "(unset)", kernelnameof(kernelfromenvironment()).name);
        std::map<const char *, std::vector<std::string>> byreason;
        for (const auto &[name, why] : skips) byreason[why].push_back(name);
        for (const auto &[why, names] : byreason) {
            std::printf("note: skipped, %s:", why);
            for (const std::string &n : names) std::printf(" %s", n.c_str());
            std::printf("\n");
        }
    }

    void machineline() const
    {
        std::printf("CPUs: %d usable, ", cpucount());
        if (busycount > 0)
            std::printf("%d of them kept busy by another process (--busy, pid %d)", busycount, int(busypid));
        else std::printf("none kept busy by this program");
        if (!loadbefore.empty()) std::printf("; load average before the run: %s", loadbefore.c_str());
        std::printf("\n");
    }

    void peaktable() const
    {
        const auto rows = measured("peak");
        if (rows.empty()) return;
        std::printf("\nNon-FMA peak of one core (independent vector multiplies and adds):");
        for (const auto &[c, t] : rows) std::printf("  %s %.1f GFlop/s", c->kernel.c_str(), gflops(*c, t));
        std::printf("\n");
    }

    void maintable() const
    {
        const auto rows = measured("selvane");
        if (rows.empty()) return;
        std::map<std::pair<int, int>, double> densetime;
        for (const auto &[c, t] : measured("dense")) densetime[{c->mode, c->n}] = t;
        std::printf("\nselvane (kernel and threads as the environment gives) and dense Gaussian elimination,\n"
                    "n1 = n2 = n3 = n; GFlop/s on 16*r*(n1+2*n2)*(2*n1+n2) in mode 0, 16*r*n1*(n2+n3) in mode 1\n");
        std::printf("%-4s %5s %2s %12s %8s %12s %14s\n", "mode", "n", "r", "selvane ms", "GFlop/s", "dense ms",
                    "dense/selvane");
        for (const auto &[c, t] : rows) {
            std::printf("%-4d %5d %2d %12.3f %8.2f", c->mode, c->n, c->r, t * 1e3, gflops(*c, t));
            const auto d = densetime.find({c->mode, c->n});
            if (d != densetime.end()) std::printf(" %12.3f %14.1f", d->second * 1e3, d->second / t);
            std::printf("\n");
        }
    }

    void kerneltable() const
    {
        const auto rows = measured("kernel");
        if (rows.empty()) return;
        const double peak = avx2peak();
        std::printf("\nKernels at one thread (SELVANE_KERNEL, SELVANE_NUM_THREADS=1)\n");
        std::printf("%-4s %5s %2s %-7s %10s %8s %12s %10s\n", "mode", "n", "r", "kernel", "ms", "GFlop/s",
                    "of AVX2 peak", "/ scalar");
        for (const auto &[c, t] : rows) {
            double scalar = 0.0;
            for (const auto &[d, u] : rows)
                if (d->mode == c->mode && d->n == c->n && d->r == c->r && d->kernel == "scalar") scalar = u;
            std::printf("%-4d %5d %2d %-7s %10.3f %8.2f", c->mode, c->n, c->r, c->kernel.c_str(), t * 1e3,
                        gflops(*c, t));
            if (peak > 0) std::printf(" %11.1f%%", 100.0 * gflops(*c, t) / peak);
            else std::printf(" %12s", "-");
            if (scalar > 0) std::printf(" %10.2f", scalar / t);
            std::printf("\n");
        }
    }

    void threadtable() const
    {
        const auto rows = measured("threads");
        if (rows.empty()) return;
        std::printf("\nThread counts (SELVANE_NUM_THREADS), speed-up over one thread\n");
        machineline();
        std::printf("%-4s %5s %2s %7s %10s %8s %9s %10s\n", "mode", "n", "r", "threads", "ms", "GFlop/s", "speed-up",
                    "per thread");
        for (const auto &[c, t] : rows) {
            double one = 0.0;
            for (const auto &[d, u] : rows)
                if (d->mode == c->mode && d->n == c->n && d->r == c->r && d->threads == 1) one = u;
            std::printf("%-4d %5d %2d %7d %10.3f %8.2f", c->mode, c->n, c->r, c->threads, t * 1e3, gflops(*c, t));
            if (one > 0) std::printf(" %9.2f %10.2f", one / t, one / t / c->threads);
            std::printf("\n");
        }
    }

    /* The cases of a section that measured their own times, in the order they ran. */
    template <typename T>
    std::vector<std::pair<const caseinfo *, T>> measuredrows(const char *section,
                                                             const std::map<std::string, T> &measured) const
    {
        std::vector<std::pair<const caseinfo *, T>> rows;
        for (const auto &e : cases)
            if (e.second.section == section && measured.count(e.first))
                rows.emplace_back(&e.second, measured.at(e.first));
        std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first->seq < b.first->seq; });
        return rows;
    }

    void solvetable() const
    {
        const auto rows = measuredrows("solve", solvemeasured);
        if (rows.empty()) return;
        std::printf("\nThe solver (C*z = b, r = 2, k = 1) against the mode-0 route it replaced (n1 = 1, n2 = n,\n"
                    "r + 2 + k = 5 generator columns), calls interleaved, fastest of each\n");
        machineline();
        std::printf("%6s %7s %6s %12s %12s %9s\n", "n", "threads", "calls", "solver ms", "mode 0 ms", "ratio");
        for (const auto &[c, t] : rows)
            std::printf("%6d %7s %6d %12.3f %12.3f %9.2f\n", c->n, c->kernel.c_str(), t.calls, t.solver * 1e3,
                        t.mode0 * 1e3, t.solver / t.mode0);
    }

    void defaultstable() const
    {
        const auto rows = measuredrows("defaults", defaultsmeasured);
        if (rows.empty()) return;
        std::printf("\nDefault thread count (SELVANE_NUM_THREADS unset) against one thread (SELVANE_NUM_THREADS=1),\n"
                    "calls interleaved, fastest of each; mode 0 pivoting, n1 = n2 = n; mode 1 n1 = n2 = n3 = n\n");
        machineline();
        std::printf("%-4s %6s %2s %6s %12s %12s %9s\n", "mode", "n", "r", "calls", "1 thread ms", "default ms",
                    "speed-up");
        for (const auto &[c, d] : rows)
            std::printf("%-4d %6d %2d %6d %12.3f %12.3f %9.2f\n", c->mode, c->n, c->r, d.calls, d.one * 1e3,
                        d.def * 1e3, d.one / d.def);
    }
};

// ---------------------------------------------------------------- options

struct options {
    std::vector<int> sizes{250, 500, 1000, 2000, 4000};
    std::vector<int> ranks{1, 2, 4, 8};
    int denseupto = 2000;
    std::vector<int> scaling{2000, 2};                               // n, r of the kernel and thread sections
    std::vector<int> threads;                                        // default: 1, 2, 4, 8 and the CPU count
    std::vector<int> defaults0{500, 1000, 2000, 4000, 8000, 20000};  // n of the default-count table, mode 0
    std::vector<int> defaults1{500, 1000, 2000, 4000, 8000, 16000};  // and mode 1
    int defaultscalls = 5;                                           // at most this many calls of each count per size
    std::vector<int> solve{500, 1000, 2000, 4000, 8000};             // n of the solver table
    std::string solvethreads = "1";                                  // SELVANE_NUM_THREADS of the solver table
    int busy = 0;                                                    // CPUs kept busy by a child process
};

const char *usage = "usage: selvane_bench [--sizes=LIST] [--ranks=LIST] [--dense_upto=N] [--scaling=N,R]\n"
                    "                     [--threads=LIST] [benchmark options, see --help]\n"
                    "  --sizes=250,500,1000,2000,4000  n (n1 = n2 = n3 = n) of the mode tables\n"
                    "  --ranks=1,2,4,8                 generator widths r of the mode tables\n"
                    "  --dense_upto=2000               dense elimination for n up to this (0: none)\n"
                    "  --scaling=2000,2                n and r of the kernel and thread tables\n"
                    "  --threads=1,2,4,8,CPUs          SELVANE_NUM_THREADS values of the thread table\n"
                    "  --defaults=500,1000,2000,4000,8000,20000\n"
                    "                                  n of the default-count table in mode 0 (r = 2, pivoting;\n"
                    "                                  0: none): default thread count against one thread\n"
                    "  --defaults1=500,1000,2000,4000,8000,16000\n"
                    "                                  the same in mode 1 (0: none)\n"
                    "  --defaults_calls=5              calls of each count per size, at most (at least 2,\n"
                    "                                  no more once a size has taken 2 s)\n"
                    "  --busy=0                        CPUs that a child process keeps busy while the\n"
                    "                                  benchmarks run (at most the CPU count)\n"
                    "  --solve=500,1000,2000,4000,8000 n of the solver table (0: none): the solver against\n"
                    "                                  the mode-0 route it replaced\n"
                    "  --solve_threads=1               SELVANE_NUM_THREADS of the solver table (default:\n"
                    "                                  the module's default count)\n";

// A comma-separated list of positive integers, or nothing.
std::optional<std::vector<int>> intlist(const std::string &text)
{
    std::vector<int> out;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, end - start);
        char *stop = nullptr;
        const long v = std::strtol(item.c_str(), &stop, 10);
        if (item.empty() || *stop != '\0' || v < 1 || v > 1000000) return std::nullopt;
        out.push_back(int(v));
        start = end + 1;
    }
    return out;
}

// Reads the options left after the benchmark library took its own.
bool parseoptions(int argc, char **argv, options &opt)
{
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        const size_t eq = arg.find('=');
        const std::string key = arg.substr(0, eq), value = eq == std::string::npos ? "" : arg.substr(eq + 1);
        std::optional<std::vector<int>> list = intlist(value);
        if (key == "--dense_upto" && (value == "0" || (list && list->size() == 1))) {
            opt.denseupto = value == "0" ? 0 : list->front();
        } else if (key == "--sizes" && list) {
            opt.sizes = *list;
        } else if (key == "--ranks" && list) {
            opt.ranks = *list;
        } else if (key == "--scaling" && list && list->size() == 2) {
            opt.scaling = *list;
        } else if (key == "--threads" && list) {
            opt.threads = *list;
        } else if (key == "--defaults" && (value == "0" || list)) {
            opt.defaults0 = value == "0" ? std::vector<int>{} : *list;
        } else if (key == "--defaults1" && (value == "0" || list)) {
            opt.defaults1 = value == "0" ? std::vector<int>{} : *list;
        } else if (key == "--defaults_calls" && list && list->size() == 1) {
            opt.defaultscalls = list->front();
        } else if (key == "--solve" && (value == "0" || list)) {
            opt.solve = value == "0" ? std::vector<int>{} : *list;
        } else if (key == "--solve_threads" && (value == "default" || (list && list->size() == 1))) {
            opt.solvethreads = value == "default" ? "" : value;
        } else if (key == "--busy" && (value == "0" || (list && list->size() == 1 && list->front() <= cpucount()))) {
            opt.busy = value == "0" ? 0 : list->front();
        } else {
            std::fprintf(stderr, "selvane_bench: bad argument '%s'\n%s", arg.c_str(), usage);
            return false;
        }
    }
    if (opt.threads.empty()) {
        std::set<int> t{1, 2, 4, 8, cpucount()};
        opt.threads.assign(t.begin(), t.end());
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    for (int k = 1; k < argc; ++k)
        if (std::string(argv[k]) == "--help") std::printf("%s\nbenchmark options:\n", usage);
    benchmark::Initialize(&argc, argv);
    options opt;
    if (!parseoptions(argc, argv, opt)) return 1;

    std::map<std::string, caseinfo> cases;
    auto add = [&cases](const std::string &name, caseinfo c, auto &&fn) {
        c.seq = int(cases.size());
        cases[name] = c;
        benchmark::RegisterBenchmark(name.c_str(), fn)->UseRealTime()->Unit(benchmark::kMillisecond);
    };
    const auto tag = [](int mode, int n, int r) {
        return "mode" + std::to_string(mode) + "/n:" + std::to_string(n) + (r ? "/r:" + std::to_string(r) : "");
    };

    tablereporter reporter(cases);
    for (const kernelname &kn : kernelnames) {
        if (kn.lanes < 2) continue;  // the peaks of the vector sets
        const int lanes = kn.lanes;
        const std::string isa = kn.name;
        if (const char *why = missing(isa)) {
            reporter.skipped("peak/" + isa, why);
            continue;
        }
        add("peak/" + isa, {"peak", 0, 0, 0, 1, isa, peakflops(lanes)},
            [lanes](benchmark::State &s) { peakrun(s, lanes); });
    }
    for (int mode : {0, 1})
        for (int n : opt.sizes) {
            for (int r : opt.ranks) {
                const std::string name =
                    "mode" + std::to_string(mode) + "/selvane/n:" + std::to_string(n) + "/r:" + std::to_string(r);
                add(name, {"selvane", mode, n, r, 0, "", flopcount(mode, n, r)},
                    [=](benchmark::State &s) { selvanerun(s, mode, n, r, "", ""); });
            }
            if (n <= opt.denseupto)
                add("mode" + std::to_string(mode) + "/dense/n:" + std::to_string(n), {"dense", mode, n, 0, 0, "", 0.0},
                    [=](benchmark::State &s) { denserun(s, mode, n); });
        }
    const int n = opt.scaling[0], r = opt.scaling[1];
    for (int mode : {0, 1})
        for (const std::string &kernel : kernelvalues()) {
            const std::string name = "kernel/" + tag(mode, n, r) + "/" + kernel;
            if (const char *why = missing(kernel)) reporter.skipped(name, why);
            else
                add(name, {"kernel", mode, n, r, 1, kernel, flopcount(mode, n, r)},
                    [=](benchmark::State &s) { selvanerun(s, mode, n, r, kernel, "1"); });
        }
    for (int mode : {0, 1})
        for (int t : opt.threads)
            add("threads/" + tag(mode, n, r) + "/t:" + std::to_string(t),
                {"threads", mode, n, r, t, "", flopcount(mode, n, r)},
                [=](benchmark::State &s) { selvanerun(s, mode, n, r, "", std::to_string(t)); });

    for (int mode : {0, 1})
        for (int n : mode == 0 ? opt.defaults0 : opt.defaults1) {
            const int r = 2, calls = opt.defaultscalls;
            const std::string name = "defaults/" + tag(mode, n, r);
            const int seq = int(cases.size());
            cases[name] = {"defaults", mode, n, r, 0, "", flopcount(mode, n, r), seq};
            benchmark::RegisterBenchmark(name.c_str(),
                                         [=](benchmark::State &s) { defaultsrun(s, name, mode, n, r, calls); })
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }

    for (int n : opt.solve) {
        const std::string name = "solve/n:" + std::to_string(n), threads = opt.solvethreads;
        const int calls = opt.defaultscalls;
        cases[name] = {"solve", 0, n, 2, 0, threads.empty() ? "default" : threads, 0.0, int(cases.size())};
        benchmark::RegisterBenchmark(name.c_str(),
                                     [=](benchmark::State &s) { solvecompare(s, name, n, calls, threads); })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }

    bool busyfailed = false;
    {
        const std::string load = loadaverage();
        busycpus busy(opt.busy);  // stopped at the end of this block, whatever happens in it
        if (busy.ok()) {
            reporter.machine(opt.busy, busy.process(), load);
            benchmark::RunSpecifiedBenchmarks(&reporter);
        } else {
            busyfailed = true;
        }
    }
    benchmark::Shutdown();
    return busyfailed || reporter.failed() ? 1 : 0;
}
