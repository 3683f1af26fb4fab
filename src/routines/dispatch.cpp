/*
 * dispatch.cpp -- the three routines as the gateways call them: each takes
 * its scratch from the host, chooses the path of the call by the cost
 * model (the reference on the scalar routines, or the vector kernels of
 * one instruction set on some number of threads), runs it, gives the
 * scratch back and only then raises "Null denominator" if the call met
 * equal nodes.
 */
#include "routines/schur.h"

#include "routines/blocks.h"
#include "routines/host.h"
#include "sharing/costmodel.h"
#include "sharing/schurcfast.h"
#include "sharing/schurcmvfast.h"
#include "sharing/solvefast.h"
#include "solver/solvework.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

/*
 * The steps between the solver's orthonormal row generators: rebalanceevery,
 * or for benchmarks and measurements only SELVANE_BENCH_REBALANCE: "off"
 * (never) or a count of steps.
 */
int32_t solverebalancing()
{
    const char *v = std::getenv("SELVANE_BENCH_REBALANCE");
    if (v == nullptr) return rebalanceevery;
    if (std::strcmp(v, "off") == 0) return 0;
    const int every = std::atoi(v);
    return every > 0 ? every : rebalanceevery;
}

double *doubles(int32_t n) { return static_cast<double *>(mxCalloc(n, 8)); }
int32_t *integers(int32_t n) { return static_cast<int32_t *>(mxCalloc(n, 4)); }

carray complexes(int32_t n) { return {doubles(n), doubles(n)}; }

void release(carray a)
{
    mxFree(a.re);
    mxFree(a.im);
}

/* The working state of mode 0, taken zero-filled from the host in a fixed order. */
void allocate(schurcstate &s)
{
    const int32_t n1 = s.n1, n2 = s.n2;
    s.perm = integers(n1 + n2);
    s.pcol = complexes(n1 + 2 * n2);
    s.prow = complexes(2 * n1 + n2);
    s.diagtrack = complexes(n2);
    s.outtrack = complexes(n2);
    s.outcol = integers(n2);
}

void release(schurcstate &s)
{
    mxFree(s.perm);
    release(s.pcol);
    release(s.prow);
    release(s.diagtrack);
    release(s.outtrack);
    mxFree(s.outcol);
}

}  // namespace

void schurc(int32_t n1, int32_t n2, double *xre, double *xim, double *yre, double *yim, double *Gre, double *Gim,
            double *Bre, double *Bim, const int32_t *dimsG, const int32_t *dimsB, int32_t pivot, double *flag)
{
    *flag = 0.0;
    schurcstate s{};
    s.c = makegenerators(xre, xim, yre, yim, Gre, Gim, Bre, Bim, dimsG, dimsB);
    s.n1 = n1;
    s.n2 = n2;
    s.ncols = 2 * n1 + n2;
    s.pivot = pivot;
    s.eps = mxGetEps();
    allocate(s);
    schurcend end = schurcend::normal;
    if (n1 + n2 > 0) {  // else nothing to eliminate, and no buffers (G may have no rows and any r)
        const int32_t nm = std::max(n2, 1), nr = std::max(n1, 1);
        const int32_t r = std::max(s.c.r, 1), rB = std::max(s.c.rB, 1);
        const schurcbuffers b = {
            {complexes(nm), complexes(nm)}, {complexes(nr), complexes(nr)}, complexes(r), complexes(r), complexes(rB)};
        const corepath path = choosepath(schurcunits(s), double(n1) + n2, int64_t(n1) + n2);
        end = path.k == kernel::scalar ? schurcref(s, b) : schurcfast(s, b, path);
        for (const carray &a : {b.multipliers[0], b.multipliers[1], b.right[0], b.right[1], b.bnext, b.gpiv, b.bpiv})
            release(a);
    }
    if (end == schurcend::stopped) *flag = 1.0;
    release(s);
    if (end == schurcend::nulldenominator) nulldenominator();
}

void schurcmv(int32_t n1, int32_t n2, double *xre, double *xim, double *yre, double *yim, double *Gre, double *Gim,
              double *Bre, double *Bim, const int32_t *dimsG, const int32_t *dimsB, int32_t n3)
{
    const mvproblem mv = {makegenerators(xre, xim, yre, yim, Gre, Gim, Bre, Bim, dimsG, dimsB), n1, n2, n3};
    const corepath path = choosepath(schurcmvunits(mv), 1.0, int64_t(n2) + n3);
    if (path.k == kernel::scalar ? schurcmvref(mv) : schurcmvfast(mv, path)) nulldenominator();
}

int32_t cauchysolve(int32_t n, int32_t r, int32_t k, const double *xre, const double *xim, const double *yre,
                    const double *yim, const double *Gre, const double *Gim, int32_t ldG, const double *Bre,
                    const double *Bim, int32_t ldB, const double *bre, const double *bim, double *zre, double *zim)
{
    const solveinput in = {{xre, xim}, {yre, yim}, {Gre, Gim}, {Bre, Bim}, {bre, bim}, ldG, ldB, r};
    if (n <= 0 || k <= 0) return 0;
    const double eta = rhsnode(in, n);
    if (!std::isfinite(eta)) return -1;
    // The right-hand sides a block at most n (and the scratch O(n (r+n)) however many there are), each block
    // within 32-bit indexing (blocks.h; the gateway refuses a C for which no block fits).
    const int32_t kb = solveblock(n, r, k);
    const solvesizes len = solvesizesof(n, r, kb);  // the lengths of its arrays
    const int32_t R = len.R;
    solvestate s{};
    s.n = n;
    s.c = {complexes(len.rows),
           complexes(len.cols),
           complexes(len.rows * R),
           complexes(len.cols * R),
           len.rows,
           R,
           len.cols,
           R};
    s.pcol = complexes(len.rows);
    s.prow = complexes(len.cols);
    s.every = solverebalancing();
    s.rfac = complexes(len.rfac);
    s.tau = doubles(R);
    s.work = complexes(len.work);
    s.sigma = complexes(R);
    s.gram = doubles(len.gram);
    s.fvec = complexes(R);
    s.crow = integers(n);
    s.ccol = integers(n);
    s.joins = integers(n);
    s.active = integers(n);
    s.cval = complexes(n);
    int32_t *order = integers(n);
    findcarried(s, in.y, order);
    mxFree(order);
    const solvebuffers b = {complexes(R), complexes(R), complexes(R)};
    solveend end = solveend::normal;
    solvestep st = startsolve();
    for (int32_t l0 = 0; l0 < k && end == solveend::normal; l0 += kb) {
        const size_t at = startblock(s, in, eta, l0, kb, k);
        const corepath path = choosepath(solveunits(s), double(n), int64_t(len.rows));
        st = startsolve();
        end = path.k == kernel::scalar ? solveref(s, b, st) : solvefast(s, b, st, path);
        if (end == solveend::normal && solution(s, {zre + at, zim + at}, n)) end = solveend::nulldenominator;
    }
    for (const carray &a :
         {s.c.x, s.c.y, s.c.G, s.c.B, s.pcol, s.prow, b.bnext, b.gpiv, b.bpiv, s.rfac, s.cval, s.work, s.sigma, s.fvec})
        release(a);
    mxFree(s.tau);
    mxFree(s.gram);
    mxFree(s.crow);
    mxFree(s.ccol);
    mxFree(s.joins);
    mxFree(s.active);
    if (end == solveend::nulldenominator) nulldenominator();
    return end == solveend::singular ? st.pos + 1 : 0;
}
