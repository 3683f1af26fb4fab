/*
 * selvane_bench.cpp -- the structured elimination against dense Gaussian
 * elimination of the same matrix, side by side.
 *
 * For each size n and generator width r, a Cauchy-like problem with random
 * complex generators and nodes on interleaved circles (x and y never meet,
 * so the matrix is well conditioned and no pivot falls below eps):
 *
 *   mode 0  n1 = n/2, n2 = n - n1: the working matrix of n1+2*n2 rows and
 *           2*n1+n2 columns, leading n x n block eliminated with pivoting;
 *   mode 1  n1 = n/2, n2 = n3 = n - n1: an n x n matrix whose leading
 *           n1 x n1 block is -I.
 *
 * "selvane" is one call of mexFunction through the stand-in host (copies of
 * the inputs included), O(n^2 r).  "dense" forms the same matrix from the
 * generators, with the same identity, zero and unit blocks, and eliminates
 * the same leading columns by plain Gaussian elimination (partial pivoting
 * over the same candidate rows in mode 0, none in mode 1; rows whose
 * multiplier is zero are skipped), O(n^3).  Random generators do not agree
 * with the fixed blocks through the displacement equation, so the two results
 * describe different Schur complements and are not compared: the benchmark
 * measures the work, nothing else.  At the end the program prints the
 * ratio dense/selvane of the real times for every (mode, n, r), taking the
 * fastest repetition of each when --benchmark_repetitions is given.
 *
 *   selvane_bench [--benchmark_filter=mode1] [--benchmark_repetitions=3] ...
 */
#include "mexhost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using mexhost::cplx;

struct problem {
    int mode, n1, n2, n3, r;
    int rows, cols;                 // of the matrix
    std::vector<cplx> x, y, G, B;   // G rows x r, B cols x r, column-major
};

problem makeproblem(int mode, int n, int r)
{
    problem p{mode, n / 2, n - n / 2, n - n / 2, r, 0, 0, {}, {}, {}, {}};
    p.rows = mode == 0 ? p.n1 + 2 * p.n2 : p.n1 + p.n2;
    p.cols = mode == 0 ? 2 * p.n1 + p.n2 : p.n1 + p.n3;
    std::mt19937_64 gen(1000u * unsigned(n) + 10u * unsigned(r) + unsigned(mode));
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const double step = 3.141592653589793 / std::max(p.rows, p.cols);
    for (int i = 0; i < p.rows; ++i) p.x.push_back(std::polar(1.0, step * (2 * i)));
    for (int j = 0; j < p.cols; ++j) p.y.push_back(std::polar(1.0, step * (2 * j + 1)));
    for (int k = 0; k < p.rows * r; ++k) p.G.emplace_back(u(gen), u(gen));
    for (int k = 0; k < p.cols * r; ++k) p.B.emplace_back(u(gen), u(gen));
    return p;
}

// ---------------------------------------------------------------- structured

void selvanerun(benchmark::State &state, int mode, int n, int r)
{
    const problem p = makeproblem(mode, n, r);
    mexhost::array x = mexhost::complexvector(p.x), y = mexhost::complexvector(p.y);
    mexhost::array G = mexhost::complexmatrix(p.rows, r, p.G), B = mexhost::complexmatrix(p.cols, r, p.B);
    mexhost::array m = mexhost::realscalar(mode), n1 = mexhost::realscalar(p.n1), n2 = mexhost::realscalar(p.n2);
    mexhost::array pivot = mexhost::realscalar(1), n3 = mexhost::realscalar(p.n3);
    const std::vector<const mxArray *> in{m.get(), n1.get(), n2.get(), x.get(), y.get(),
                                          G.get(), B.get(), pivot.get(), n3.get()};
    for (auto _ : state) {
        mexhost::callresult res = mexhost::call(mexFunction, 5, in);
        if (!res.ok() || mxGetPr(res.outputs[4].get())[0] != 0.0) {
            state.SkipWithError(res.ok() ? "small-pivot stop" : res.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(mxGetPr(res.outputs[2].get()));
    }
}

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

void denserun(benchmark::State &state, int mode, int n, int r)
{
    const problem p = makeproblem(mode, n, r);
    for (auto _ : state) {
        dense a(p.rows, p.cols);
        form(p, a);
        if (mode == 0) eliminate(a, p.n1 + p.n2, p.n1 + p.n2);
        else eliminate(a, p.n1, 0);
        benchmark::DoNotOptimize(a.re.data());
        benchmark::ClobberMemory();
    }
}

// ---------------------------------------------------------------- ratios

// The console report, then a table of dense/selvane for each (mode, n, r).
class ratioreporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: a report piped to a file stays plain text.
    ratioreporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            int mode = 0, n = 0, r = 0;
            char method[16] = "";
            if (std::sscanf(run.benchmark_name().c_str(), "mode%d/%15[a-z]/n:%d/r:%d", &mode, method, &n, &r) != 4)
                continue;
            double &t = times[{mode, n, r}][method == std::string("dense") ? 1 : 0];
            const double now = run.GetAdjustedRealTime();
            t = t == 0.0 ? now : std::min(t, now);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-5s %5s %2s %14s %14s %14s\n", "mode", "n", "r", "selvane ms", "dense ms", "dense/selvane");
        for (const auto &e : times) {
            const double s = e.second[0], d = e.second[1];
            if (s == 0.0 || d == 0.0) continue;
            std::printf("%-5d %5d %2d %14.3f %14.3f %14.1f\n", std::get<0>(e.first), std::get<1>(e.first),
                        std::get<2>(e.first), s, d, d / s);
        }
    }

private:
    std::map<std::tuple<int, int, int>, std::array<double, 2>> times;  // selvane, dense
};

}  // namespace

int main(int argc, char **argv)
{
    for (int mode : {0, 1})
        for (int n : {50, 100, 200, 400, 800})
            for (int r : {2, 3, 4}) {
                const std::string tail = "/n:" + std::to_string(n) + "/r:" + std::to_string(r);
                const std::string head = "mode" + std::to_string(mode);
                benchmark::RegisterBenchmark((head + "/selvane" + tail).c_str(), selvanerun, mode, n, r)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark((head + "/dense" + tail).c_str(), denserun, mode, n, r)
                    ->Unit(benchmark::kMillisecond);
            }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ratioreporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
