// The module against the plain eliminations of plain.cpp, written apart
// from it: both MEX gateways through the stand-in host, on the default
// path and on every kernel and thread count, bit for bit (any two NaNs
// count as equal: which operand's payload a NaN carries is not fixed).
// Random cases of up to some hundreds of rows with interchanges, ties,
// small-pivot stops, equal nodes, NaN and Inf, and a table of the cases
// that each pin one rule, with the outcome the rule gives.
// SELVANE_TEST_VERBOSE=1 lists the random cases and how each ended.
#include "plain.h"

#include "mexhost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef SELVANE_INDEPENDENT_LOADED
#include <dlfcn.h>
#else
// The solver's gateway, the MEX-file cauchysolve.
void cauchysolve(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
#endif

namespace {

// The two gateways: linked in, or (built as a host program of the loader)
// those of MEX-files loaded with dlopen, named on the command line.
#ifdef SELVANE_INDEPENDENT_LOADED
mexhost::gateway eliminationgateway = nullptr, solvergateway = nullptr;
#else
const mexhost::gateway eliminationgateway = mexFunction, solvergateway = cauchysolve;
#endif

using plain::cx;
using plain::ending;
using plain::mat;
using plain::problem;

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

/* ---- the paths ---------------------------------------------------------- */

struct path {
    const char *kernel, *threads;  // nullptr: unset
    std::string name() const
    {
        return std::string(kernel ? kernel : "default") + "/" + (threads ? threads : "default");
    }
    void apply() const
    {
        if (kernel) setenv("SELVANE_KERNEL", kernel, 1);
        else unsetenv("SELVANE_KERNEL");
        if (threads) setenv("SELVANE_NUM_THREADS", threads, 1);
        else unsetenv("SELVANE_NUM_THREADS");
    }
};

// Every kernel this CPU runs, each on one thread and on teams of several
// sizes, and the defaults.  A kernel the CPU lacks would run another one:
// it is left out rather than tested twice.
std::vector<path> everypath()
{
    std::vector<const char *> kernels = {nullptr, "scalar", "sse2"};
    if (__builtin_cpu_supports("avx2")) kernels.push_back("avx2");
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512bw"))
        kernels.push_back("avx512");
    // Teams of 2, 3 and 7, and one member for every CPU.
    static const std::string all = std::to_string(std::thread::hardware_concurrency());
    const char *const threads[] = {nullptr, "1", "2", "3", "7", all.c_str()};
    std::vector<path> v;
    for (const char *k : kernels)
        for (const char *t : threads) v.push_back({k, t});
    return v;
}

struct keepenvironment {
    std::string saved[2];
    bool had[2];
    const char *names[2] = {"SELVANE_KERNEL", "SELVANE_NUM_THREADS"};
    keepenvironment()
    {
        for (int i = 0; i < 2; ++i) {
            const char *v = std::getenv(names[i]);
            had[i] = v != nullptr;
            if (v) saved[i] = v;
        }
    }
    ~keepenvironment()
    {
        for (int i = 0; i < 2; ++i) {
            if (had[i]) setenv(names[i], saved[i].c_str(), 1);
            else unsetenv(names[i]);
        }
    }
};

/* ---- arrays ------------------------------------------------------------- */

mexhost::array toarray(const std::vector<cx> &v)
{
    std::vector<mexhost::cplx> c;
    for (const cx &e : v) c.emplace_back(e.re, e.im);
    return mexhost::complexmatrix(static_cast<int>(v.size()), 1, c);
}

mexhost::array toarray(const mat &m)
{
    std::vector<mexhost::cplx> c;
    for (const cx &e : m.v) c.emplace_back(e.re, e.im);
    return mexhost::complexmatrix(m.rows, m.cols, c);
}

bool samebits(double a, double b)
{
    if (std::isnan(a) && std::isnan(b)) return true;
    uint64_t x, y;
    std::memcpy(&x, &a, 8);
    std::memcpy(&y, &b, 8);
    return x == y;
}

// "" when the array holds exactly want's values; else the first difference.
std::string differ(const char *what, const std::vector<cx> &want, const mxArray *got)
{
    const std::vector<mexhost::cplx> g = mexhost::values(got);
    if (g.size() != want.size()) return std::string(what) + ": size differs";
    for (size_t i = 0; i < g.size(); ++i)
        if (!samebits(want[i].re, g[i].real()) || !samebits(want[i].im, g[i].imag())) {
            char text[200];
            std::snprintf(text, sizeof text, "%s[%zu]: want %a%+ai, got %a%+ai", what, i, want[i].re, want[i].im,
                          g[i].real(), g[i].imag());
            return text;
        }
    return "";
}

const char *endname(ending e)
{
    switch (e) {
    case ending::normal: return "normal";
    case ending::stopped: return "stopped";
    case ending::nulldenominator: return "Null denominator";
    case ending::singular: return "singular";
    }
    return "?";
}

/* ---- the cases ---------------------------------------------------------- */

struct elimination {
    std::string name;
    int mode = 0, n1 = 0, n2 = 0, n3 = 0, pivot = 1;
    problem p;
};

// The plain answer of a case.
struct answer {
    ending end;
    problem p;
};

answer plainly(const elimination &c)
{
    answer a{ending::normal, c.p};
    a.end = c.mode == 0 ? plain::schurc(c.n1, c.n2, c.pivot, a.p) : plain::schurcmv(c.n1, c.n2, c.n3, a.p);
    return a;
}

// The module's call of case c against the plain answer a: "" when they agree.
std::string compare(const elimination &c, const answer &a)
{
    std::vector<mexhost::array> in;
    in.push_back(mexhost::realscalar(c.mode));
    in.push_back(mexhost::realscalar(c.n1));
    in.push_back(mexhost::realscalar(c.n2));
    in.push_back(toarray(c.p.x));
    in.push_back(toarray(c.p.y));
    in.push_back(toarray(c.p.G));
    in.push_back(toarray(c.p.B));
    in.push_back(mexhost::realscalar(c.pivot));
    in.push_back(mexhost::realscalar(c.n3));
    std::vector<const mxArray *> args;
    for (const mexhost::array &i : in) args.push_back(i.get());
    const mexhost::callresult r = mexhost::call(eliminationgateway, 5, args);
    if (a.end == ending::nulldenominator) {
        if (r.ok()) return "returned normally where the plain elimination met equal nodes";
        if (r.error != "Null denominator") return "raised \"" + r.error + "\", not Null denominator";
        return "";
    }
    if (!r.ok()) return "raised \"" + r.error + "\" where the plain elimination ended " + endname(a.end);
    const double flag = mexhost::values(r.outputs[4].get())[0].real();
    const double want = a.end == ending::stopped ? 1.0 : 0.0;
    if (flag != want) return "flag " + std::to_string(flag) + ", plain elimination " + endname(a.end);
    std::string d = differ("x", a.p.x, r.outputs[0].get());
    if (d.empty()) d = differ("y", a.p.y, r.outputs[1].get());
    if (d.empty()) d = differ("G", a.p.G.v, r.outputs[2].get());
    if (d.empty()) d = differ("B", a.p.B.v, r.outputs[3].get());
    return d;
}

struct solvecase {
    std::string name;
    std::vector<cx> x, y;
    mat G, B, b;
    bool realb = false;  // b passed as a real array (its imaginary parts zero)
};

std::string comparesolve(const solvecase &c, ending end, const mat &z)
{
    std::vector<mexhost::array> in;
    in.push_back(toarray(c.x));
    in.push_back(toarray(c.y));
    in.push_back(toarray(c.G));
    in.push_back(toarray(c.B));
    if (c.realb) {
        std::vector<double> re;
        for (const cx &v : c.b.v) re.push_back(v.re);
        in.push_back(mexhost::realmatrix(c.b.rows, c.b.cols, re));
    } else {
        in.push_back(toarray(c.b));
    }
    std::vector<const mxArray *> args;
    for (const mexhost::array &i : in) args.push_back(i.get());
    const mexhost::callresult r = mexhost::call(solvergateway, 1, args);
    if (end == ending::nulldenominator)
        return r.identifier == "selvane:nullDenominator" ? "" : "did not raise selvane:nullDenominator";
    if (end == ending::singular) return r.identifier == "selvane:singular" ? "" : "did not raise selvane:singular";
    if (!r.ok()) return "raised " + r.identifier + " \"" + r.error + "\"";
    return differ("z", z.v, r.outputs[0].get());
}

/* ---- random cases ------------------------------------------------------- */

struct draw {
    std::mt19937_64 g;
    explicit draw(uint64_t seed) : g(seed) {}
    // In [-1, 1) on a grid of 2^-52: the same values on every library.
    double uniform() { return static_cast<double>(g() >> 11) * 0x1p-52 - 1.0; }
    int below(int n) { return static_cast<int>(g() % static_cast<uint64_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    cx point()
    {
        double re = uniform();
        return {re, uniform()};
    }
    // Row nodes left of the imaginary axis, column nodes right of it.
    cx rownode()
    {
        double re = 0.5 * uniform() - 0.75;
        return {re, uniform()};
    }
    cx colnode()
    {
        double re = 0.5 * uniform() + 0.75;
        return {re, uniform()};
    }
};

// What a random case does beside plain random data, and how often.
enum { tinyrow, equalnodes, twinrows, unittie, nonfinite, zerorow, ntwists };

elimination randomelimination(uint64_t seed, int most)
{
    draw d(seed);
    elimination c;
    c.mode = d.below(3) == 0 ? 1 : 0;
    c.n1 = d.below(most / 2 + 1);
    c.n2 = d.below(most / 2 + 1);
    c.n3 = d.below(most / 2 + 1);
    c.pivot = d.chance(80) ? 1 : 0;
    const int r = d.below(6), rB = r + d.below(3);
    const int nx = c.mode == 0 ? c.n1 + 2 * c.n2 : c.n1 + c.n2;
    const int ny = c.mode == 0 ? 2 * c.n1 + c.n2 : c.n1 + c.n3;
    const int padx = d.chance(20) ? d.below(3) : 0, pady = d.chance(20) ? d.below(3) : 0;
    problem &p = c.p;
    p.x.resize(nx + padx);
    p.y.resize(ny + pady);
    for (cx &v : p.x) v = d.rownode();
    for (cx &v : p.y) v = d.colnode();
    p.G = mat(nx + padx, r);
    p.B = mat(ny + pady, rB);
    for (cx &v : p.G.v) v = d.point();
    for (cx &v : p.B.v) v = d.point();
    const int middle0 = c.n1, nmiddle = c.n2;
    // Larger middle rows: interchanges in the leading phase.
    if (c.mode == 0 && d.chance(60)) {
        const double s = d.chance(50) ? 8.0 : 64.0;
        for (int i = middle0; i < middle0 + nmiddle; ++i)
            for (int t = 0; t < r; ++t) p.G.at(i, t) = cx{s * p.G.at(i, t).re, s * p.G.at(i, t).im};
    }
    const int rows = c.mode == 0 ? nmiddle : c.n2;  // rows a twist may pick
    std::string name = "random-" + std::to_string(seed);
    for (int tw = 0; tw < ntwists; ++tw) {
        if (!d.chance(tw == twinrows || tw == tinyrow ? 25 : 12) || rows == 0) continue;
        const int a = c.n1 + d.below(rows);
        switch (tw) {
        case tinyrow:  // a small pivot where this row is the pivot row
            for (int t = 0; t < r; ++t) p.G.at(a, t) = cx{0x1p-60 * p.G.at(a, t).re, 0x1p-60 * p.G.at(a, t).im};
            name += "-tiny";
            break;
        case equalnodes:  // Null denominator wherever this pair is met, or nowhere
            p.x[a] = p.y[d.below(ny)];
            name += "-equal";
            break;
        case twinrows: {  // two equal rows: ties in every pivot column
            const int b = c.n1 + d.below(rows);
            p.x[b] = p.x[a];
            for (int t = 0; t < r; ++t) p.G.at(b, t) = p.G.at(a, t);
            name += "-twins";
            break;
        }
        case unittie:  // entry (a, 0) exactly 0.5 +- 0.5i: magnitude 1, the unit pivot's
            if (c.mode == 0 && c.n1 > 0 && r > 0) {
                p.y[0] = cx{0.75, 0.25};
                p.x[a] = cx{1.75, 0.25};
                p.B.at(0, 0) = cx{1.0, 0.0};
                p.G.at(a, 0) = cx{0.5, d.chance(50) ? 0.5 : -0.5};
                for (int t = 1; t < r; ++t) p.G.at(a, t) = cx{};
                name += "-unittie";
            }
            break;
        case nonfinite:
            if (r > 0) {
                const double v = d.chance(50) ? nan : inf;
                if (d.chance(50)) p.G.at(a, d.below(r)).re = v;
                else p.x[a].im = v;
                name += "-nonfinite";
            }
            break;
        case zerorow:  // zeros of both signs
            for (int t = 0; t < r; ++t) p.G.at(a, t) = d.chance(50) ? cx{0.0, -0.0} : cx{-0.0, 0.0};
            name += "-zero";
            break;
        }
    }
    c.name = name + " mode " + std::to_string(c.mode) + " n1=" + std::to_string(c.n1) + " n2=" + std::to_string(c.n2) +
             " n3=" + std::to_string(c.n3) + " r=" + std::to_string(r) + " rB=" + std::to_string(rB) +
             " pivot=" + std::to_string(c.pivot);
    return c;
}

// How a sweep's cases ended, so that a change of the generator cannot drop a path quietly.
struct tally {
    int normal = 0, stopped = 0, nullden = 0, singular = 0, interchanged = 0;
    void add(const elimination &c, const answer &a)
    {
        switch (a.end) {
        case ending::normal: ++normal; break;
        case ending::stopped: ++stopped; break;
        case ending::nulldenominator: ++nullden; break;
        case ending::singular: ++singular; break;
        }
        if (a.end != ending::nulldenominator && c.mode == 0)
            for (size_t i = 0; i < c.p.x.size(); ++i)
                if (!samebits(c.p.x[i].re, a.p.x[i].re)) {
                    ++interchanged;
                    break;
                }
    }
};

void sweep(uint64_t first, int count, int most, const std::vector<path> &paths, tally &seen)
{
    for (uint64_t seed = first; seed < first + count; ++seed) {
        const elimination c = randomelimination(seed, most);
        const answer a = plainly(c);
        seen.add(c, a);
        if (std::getenv("SELVANE_TEST_VERBOSE")) std::printf("%s -> %s\n", c.name.c_str(), endname(a.end));
        for (const path &pa : paths) {
            pa.apply();
            const std::string d = compare(c, a);
            ASSERT_EQ(d, "") << c.name << " on " << pa.name();
        }
    }
}

TEST(Independent, SmallCasesOnEveryPath)
{
    keepenvironment keep;
    tally seen;
    sweep(1, 600, 24, everypath(), seen);
    std::printf("%d normal, %d stopped, %d Null denominator, %d with interchanges\n", seen.normal, seen.stopped,
                seen.nullden, seen.interchanged);
    EXPECT_GT(seen.stopped, 20);
    EXPECT_GT(seen.nullden, 20);
    EXPECT_GT(seen.interchanged, 100);
}

TEST(Independent, CasesOfSomeHundredRowsOnEveryPath)
{
    keepenvironment keep;
    tally seen;
    sweep(100001, 24, 200, everypath(), seen);
    std::printf("%d normal, %d stopped, %d Null denominator, %d with interchanges\n", seen.normal, seen.stopped,
                seen.nullden, seen.interchanged);
    EXPECT_GT(seen.normal, 5);
}

/* ---- rules, one fixture each -------------------------------------------- */

// A mode-0 fixture of n1 = 1, n2 = 2 with r = 1 whose pivots are set
// exactly (every value a power of two): the leading step has the unit pivot
// and middle entries C(1,0) = 1/2, C(2,0) = 1 (a tie with the unit pivot);
// its unit row has C(0,1) = 1, C(0,2) = c02.  So the trailing pivots are
// -C(1,0)*C(0,1) = -1/2 and -C(2,0)*C(0,2) = -c02, the second untouched by
// step 0, where row 2's entries are zero (its generator cancels).
elimination exactpivots(const char *name, int pivot, double c02)
{
    elimination c;
    c.name = name;
    c.mode = 0;
    c.n1 = 1;
    c.n2 = 2;
    c.pivot = pivot;
    problem &p = c.p;
    p.x = {{8, 0}, {2, 0}, {1, 0}, {30, 0}, {40, 0}};  // x0 - y1 = 1, x0 - y2 = 2, x1 - y0 = 2, x2 - y0 = 1
    p.y = {{0, 0}, {7, 0}, {6, 0}, {20, 0}};
    p.G = mat(5, 1);
    p.B = mat(4, 1);
    for (cx &v : p.G.v) v = {1, 0};
    p.B.v = {{1, 0}, {1, 0}, {2.0 * c02, 0}, {1, 0}};
    return c;
}

// A mode-0 fixture of n1 = 2, n2 = 2: middle row 3 scaled by 2^-80, so
// that its trailing pivot (the last step's, where no row is searched) is
// far below the first; with x(3) = y(jequal), the pivot row of that step
// meets equal nodes (jequal = 5, a right column), or none does (-1).
elimination tinylast(const char *name, int pivot, int jequal)
{
    draw d(77);
    elimination c;
    c.name = name;
    c.mode = 0;
    c.n1 = 2;
    c.n2 = 2;
    c.pivot = pivot;
    problem &p = c.p;
    p.x.resize(6);
    p.y.resize(6);
    for (cx &v : p.x) v = d.rownode();
    for (cx &v : p.y) v = d.colnode();
    p.G = mat(6, 2);
    p.B = mat(6, 2);
    for (cx &v : p.G.v) v = {0.25 * d.uniform(), 0.25 * d.uniform()};  // no interchange in the leading steps
    for (cx &v : p.B.v) v = d.point();
    for (int t = 0; t < 2; ++t) p.G.at(3, t) = {0x1p-80 * p.G.at(3, t).re, 0x1p-80 * p.G.at(3, t).im};
    if (jequal >= 0) p.x[3] = p.y[jequal];
    return c;
}

// Two middle rows whose entries in column 0 are 2 + 1i and 1 + 2i (the
// same magnitude 3, above the unit pivot's) at positions 1 and 2 of a call
// with n1 = 1, n2 = 2, r = 1, or swapped: the lower position wins.
elimination tiedrows(const char *name, bool swapped)
{
    elimination c = exactpivots(name, 1, 1.0);
    problem &p = c.p;
    // x1 - y0 = 1 with G1 = 2 + 1i; x2 - y0 = 2 with G2 = 2 + 4i.
    p.x[1] = {1, 0};
    p.x[2] = {2, 0};
    p.G.at(1, 0) = {2, 1};
    p.G.at(2, 0) = {2, 4};
    if (swapped) {
        std::swap(p.x[1], p.x[2]);
        std::swap(p.G.at(1, 0), p.G.at(2, 0));
    }
    return c;
}

// A case of given sizes with plain values: nodes x_i = -1 - i/8 - i/16 i,
// y_j = 1 + j/4 + j/8 i, generators from a fixed stream.
elimination simple(const char *name, int mode, int n1, int n2, int n3, int pivot, int r)
{
    draw d(5);
    elimination c;
    c.name = name;
    c.mode = mode;
    c.n1 = n1;
    c.n2 = n2;
    c.n3 = n3;
    c.pivot = pivot;
    const int nx = mode == 0 ? n1 + 2 * n2 : n1 + n2, ny = mode == 0 ? 2 * n1 + n2 : n1 + n3;
    problem &p = c.p;
    for (int i = 0; i < nx; ++i) p.x.push_back({-1.0 - i / 8.0, -i / 16.0});
    for (int j = 0; j < ny; ++j) p.y.push_back({1.0 + j / 4.0, j / 8.0});
    p.G = mat(nx, r);
    p.B = mat(ny, r);
    for (cx &v : p.G.v) v = d.point();
    for (cx &v : p.B.v) v = d.point();
    return c;
}

// The worked example of mode 1: x = (0, 2), y = (1, 3), G = B = (1, 1)'.
elimination workedmode1()
{
    elimination c = simple("mode1-worked-example", 1, 1, 1, 1, 0, 1);
    c.p.x = {{0, 0}, {2, 0}};
    c.p.y = {{1, 0}, {3, 0}};
    c.p.G.v = {{1, 0}, {1, 0}};
    c.p.B.v = {{1, 0}, {1, 0}};
    return c;
}

elimination withnodes(elimination c, int i, int j)
{
    c.p.x[i] = c.p.y[j];
    return c;
}

struct rulecase {
    elimination c;
    ending expect;
    int pos0 = -1;  // when >= 0: the input row whose node must end at position 0
    const char *rule;
};

TEST(Independent, RulesPinnedByFixtures)
{
    const rulecase table[] = {
        {exactpivots("threshold", 0, 0x1p-53), ending::normal, -1,
         "a pivot of magnitude exactly eps times the largest does not stop"},
        {exactpivots("threshold-pivoting", 1, 0x1p-53), ending::normal, 0,
         "the same with pivoting: a middle entry of magnitude 1 does not displace the unit pivot"},
        {exactpivots("below-threshold", 0, 0x1p-54), ending::stopped, -1, "a pivot below eps times the largest stops"},
        {exactpivots("nan-pivot", 1, nan), ending::normal, -1, "a NaN pivot never stops the phase"},
        {tinylast("tiny-last", 1, -1), ending::stopped, -1, "a small last pivot stops the call"},
        {tinylast("tiny-last-equal-nodes", 1, 5), ending::nulldenominator, -1,
         "the stopping step's pivot row is evaluated first: equal nodes there raise Null denominator"},
        {tinylast("tiny-last-equal-nodes-nopivot", 0, 5), ending::nulldenominator, -1, "the same without pivoting"},
        {tiedrows("tie", false), ending::normal, 1, "of two candidates of equal magnitude the lower one wins"},
        {tiedrows("tie-swapped", true), ending::normal, 1, "the same with the two rows swapped"},
        {simple("zero-first-pivot", 0, 0, 3, 0, 0, 2), ending::normal, -1,
         "the first trailing step never stops, its pivot (the zero carried diagonal) included"},
        {simple("no-middle-rows", 0, 3, 0, 0, 1, 2), ending::normal, -1, "n2 = 0: the leading steps alone"},
        {simple("one-middle-row", 0, 2, 1, 0, 1, 2), ending::normal, -1, "n2 = 1: one step, which cannot stop"},
        {workedmode1(), ending::normal, -1, "mode 1's worked example"},
        {withnodes(simple("mode1-r0-equal", 1, 2, 2, 2, 0, 0), 2, 1), ending::nulldenominator, -1,
         "r = 0: no update, yet equal nodes between C21's rows and the pivot columns raise"},
        {withnodes(simple("mode1-equal-in-C22", 1, 2, 2, 2, 0, 2), 2, 3), ending::normal, -1,
         "nodes that coincide inside C22 are never compared"},
    };
    // The worked example's own numbers: G = (1, 2)', B = (1, 2/3)'.
    const answer worked = plainly(workedmode1());
    EXPECT_TRUE(samebits(worked.p.G.at(1, 0).re, 2.0) && samebits(worked.p.B.at(1, 0).re, 1.0 - 1.0 / 3.0));
    keepenvironment keep;
    const std::vector<path> paths = everypath();
    for (const rulecase &rc : table) {
        const answer a = plainly(rc.c);
        EXPECT_EQ(endname(a.end), std::string(endname(rc.expect))) << rc.c.name << ": " << rc.rule;
        if (rc.pos0 >= 0) {
            EXPECT_TRUE(samebits(a.p.x[0].re, rc.c.p.x[rc.pos0].re)) << rc.c.name << ": " << rc.rule;
        }
        for (const path &pa : paths) {
            pa.apply();
            EXPECT_EQ(compare(rc.c, a), "") << rc.c.name << " on " << pa.name() << ": " << rc.rule;
        }
    }
}

/* ---- the solver --------------------------------------------------------- */

// Which solver the module has: the plain bordered elimination, or the one
// that makes its row generators orthonormal every 32 steps and carries the
// -I entries of close nodes (configured from the module's source).
#ifdef SELVANE_SOLVER_REBALANCES
const plain::solveoptions solveroptions = {SELVANE_SOLVER_EVERY, SELVANE_SOLVER_CLOSENESS};
#else
const plain::solveoptions solveroptions = {};
#endif

solvecase randomsolve(uint64_t seed, int least, int most, bool wide = false)
{
    draw d(seed);
    solvecase c;
    const int n = least + d.below(most - least + 1);
    const int r = wide ? 12 + d.below(4) : 1 + d.below(4), rB = r + d.below(2);
    const int k = wide ? 5 + d.below(3) : 1 + d.below(4);
    c.x.resize(n);
    c.y.resize(n);
    // Interlaced on the unit circle at times, well apart at others.
    const bool circle = d.chance(50);
    for (int i = 0; i < n; ++i) {
        if (circle) {
            const double t = 6.283185307179586 * i / n;
            c.x[i] = cx{std::cos(t), std::sin(t)};
            c.y[i] = cx{std::cos(t + 3.141592653589793 / n), std::sin(t + 3.141592653589793 / n)};
        } else {
            c.x[i] = d.rownode();
            c.y[i] = d.colnode();
        }
    }
    if (circle && d.chance(50)) std::swap(c.x, c.y);
    c.G = mat(n, r);
    c.B = mat(n, rB);
    c.b = mat(n, k);
    for (cx &v : c.G.v) v = d.point();
    for (cx &v : c.B.v) v = d.point();
    for (cx &v : c.b.v) v = d.point();
    c.name = "solve-" + std::to_string(seed) + " n=" + std::to_string(n) + " r=" + std::to_string(r) +
             " rB=" + std::to_string(rB) + " k=" + std::to_string(k);
    if (d.chance(10)) {
        c.x[d.below(n)] = c.y[d.below(n)];
        c.name += "-equal";
    }
    if (d.chance(5) && n > 1) {
        c.y[d.below(n)] = c.y[d.below(n)];
        c.name += "-repeated";
    }
    if (d.chance(20) && n > 2) {
        // Column nodes close together: entries of the -I rows that the generators give poorly.
        for (int t = 0; t < 3; ++t) {
            const int i = d.below(n), j = d.below(n);
            if (i != j) c.y[j] = cx{c.y[i].re + 1e-6 * d.uniform(), c.y[i].im + 1e-6 * d.uniform()};
        }
        c.name += "-close";
    }
    if (d.chance(8) && n >= 8) {
        // A cluster of column nodes with more close pairs than n: the closest are carried.
        const int at = d.below(n - 6);
        for (int t = 1; t < 6; ++t) c.y[at + t] = cx{c.y[at].re + 1e-4 * d.uniform(), c.y[at].im + 1e-4 * d.uniform()};
        c.name += "-cluster";
    }
    if (d.chance(15) && r >= 2) {
        // Two generator columns nearly dependent: an ill-conditioned Gram matrix.
        for (int i = 0; i < n; ++i)
            c.G.at(i, 1) = cx{c.G.at(i, 0).re + 1e-8 * c.G.at(i, 1).re, c.G.at(i, 0).im + 1e-8 * c.G.at(i, 1).im};
        c.name += "-dependent";
    }
    if (d.chance(10)) {
        // A zero row of C: the pivot is exactly zero at some step.
        const int i = d.below(n);
        for (int t = 0; t < r; ++t) c.G.at(i, t) = cx{};
        c.name += "-zerorow";
    }
    if (d.chance(10)) {
        // Real right-hand sides, passed as a real array.
        for (cx &v : c.b.v) v.im = 0.0;
        c.realb = true;
        c.name += "-realb";
    }
    if (d.chance(15)) {
        // A zero right-hand side, and one that is real.
        const int l = d.below(k);
        for (int i = 0; i < n; ++i) c.b.at(i, l) = d.chance(50) ? cx{} : cx{c.b.at(i, l).re, 0.0};
        c.name += "-plainrhs";
    }
    return c;
}

// C's rows 1 and 2 have entries 2 + 1i and 1 + 2i in column 0 (magnitude 3,
// every value exact), row 0 a smaller one: the first pivot is row 1's, the
// lower of the two; given real, b is read as real.
TEST(Independent, SolverTieRuleOnEveryPath)
{
    solvecase c;
    c.name = "solver-tie";
    c.x = {{4, 0}, {1, 0}, {2, 0}};
    c.y = {{0, 0}, {-3, 0.5}, {-5, -0.5}};
    c.G = mat(3, 1);
    c.G.v = {{1, 0}, {2, 1}, {2, 4}};
    c.B = mat(3, 1);
    c.B.v = {{1, 0}, {0.5, -2}, {-1, 0.25}};
    c.b = mat(3, 1);
    c.b.v = {{1, 0}, {-2, 0}, {0.5, 0}};
    c.realb = true;
    mat z;
    const ending end = plain::solve(c.x, c.y, c.G, c.B, c.b, z, solveroptions);
    ASSERT_EQ(endname(end), std::string("normal"));
    keepenvironment keep;
    for (const path &pa : everypath()) {
        pa.apply();
        EXPECT_EQ(comparesolve(c, end, z), "") << c.name << " on " << pa.name();
    }
}

TEST(Independent, SolverOnEveryPath)
{
    keepenvironment keep;
    const std::vector<path> paths = everypath();
    int ends[4] = {0, 0, 0, 0};
    for (uint64_t seed = 1; seed <= 172; ++seed) {
        // Up to 80 rows, some of more than 256 (the Gram matrix in two blocks), and
        // some on more than 16 generator columns (the Gram matrix in one block).
        const solvecase c = seed <= 160   ? randomsolve(seed, 1, 80)
                            : seed <= 168 ? randomsolve(seed, 257, 320)
                                          : randomsolve(seed, 30, 60, true);
        mat z;
        const ending end = plain::solve(c.x, c.y, c.G, c.B, c.b, z, solveroptions);
        ++ends[static_cast<int>(end)];
        if (std::getenv("SELVANE_TEST_VERBOSE")) std::printf("%s -> %s\n", c.name.c_str(), endname(end));
        for (const path &pa : paths) {
            pa.apply();
            ASSERT_EQ(comparesolve(c, end, z), "") << c.name << " on " << pa.name();
        }
    }
    std::printf("%d normal, %d Null denominator, %d singular\n", ends[0], ends[2], ends[3]);
    EXPECT_GT(ends[0], 100);
    EXPECT_GT(ends[2], 10);
    EXPECT_GT(ends[3], 5);
}

}  // namespace

#ifdef SELVANE_INDEPENDENT_LOADED
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <selvane MEX-file> <cauchysolve MEX-file>\n", argv[0]);
        return 2;
    }
    mexhost::gateway *slots[2] = {&eliminationgateway, &solvergateway};
    for (int i = 0; i < 2; ++i) {
        // A name without a slash would be looked for on the library path.
        const std::string file = std::strchr(argv[1 + i], '/') ? argv[1 + i] : std::string("./") + argv[1 + i];
        void *module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module) *slots[i] = reinterpret_cast<mexhost::gateway>(dlsym(module, "mexFunction"));
        if (!*slots[i]) {
            std::fprintf(stderr, "cannot load mexFunction from %s\n", argv[1 + i]);
            return 1;
        }
    }
    return RUN_ALL_TESTS();
}
#endif
