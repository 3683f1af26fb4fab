/*
 * dispatch.cpp -- the two routines as the gateway calls them: each takes its
 * scratch from the host, chooses the path of the call (the reference, or
 * the range kernels of one instruction set on some number of threads),
 * runs it, gives the scratch back and only then raises "Null denominator"
 * if the call met equal nodes.
 */
#include "routines/schur.h"

#include "sharing/fastpaths.h"
#include "gateway/host.h"
#include "sharing/team.h"
#include "solver/solvesteps.h"

#include <algorithm>
#include <cmath>

namespace {

double *doubles(int32_t n) { return static_cast<double *>(mxCalloc(n, 8)); }
int32_t *integers(int32_t n) { return static_cast<int32_t *>(mxCalloc(n, 4)); }

carray complexes(int32_t n) { return {doubles(n), doubles(n)}; }

void release(carray a)
{
    mxFree(a.re);
    mxFree(a.im);
}

/*
 * The cost model.  One unit is an entry evaluation or a generator row update
 * over one generator column, about half a nanosecond of one core on the
 * vector kernels.  A team pays where the call holds some hundreds of
 * microseconds of work (waking the members costs some tens), and where
 * each member gets enough of every pass: some microseconds where the
 * passes follow one another (handing a pass over costs one or two), some
 * tens where the call is one pass (a member that starts late then holds
 * up the end).
 */
const double unitseconds = 0.5e-9;
const double teamleast = 300e-6;
const double stepshare = 5e-6;
const double callshare = 30e-6;

/*
 * The path of a call of `passes` passes of `passwork` units each, over
 * `items` rows and columns at most.  SELVANE_NUM_THREADS fixes the team (up
 * to the CPUs); by default the team is as large as pays, and no larger
 * than the CPUs that other programs leave free.
 */
corepath choosepath(double passwork, double passes, int64_t items)
{
    corepath path{kernelfromenvironment(), 1, false};
    if (path.k == kernel::scalar) return path;
    int threads = threadsfromenvironment();
    path.watched = threads == 0;
    if (threads == 0 && passwork * passes * unitseconds >= teamleast) {
        const double members = passwork * unitseconds / (passes > 1.0 ? stepshare : callshare);
        if (members >= 2.0) threads = std::min(idlecpus(), static_cast<int>(std::min(members, 4096.0)));
    }
    path.threads = static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(threads, items)));
    return path;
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

void schurc(int32_t n1, int32_t n2, double *xre, double *xim, double *yre, double *yim,
            double *Gre, double *Gim, double *Bre, double *Bim, const int32_t *dimsG,
            const int32_t *dimsB, int32_t pivot, double *flag)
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

    // A pass is a step: on average about (n1 + 2*n2 + 2*n1 + n2)/2 rows and as many columns,
    // each an update and an entry over r generator columns.
    const double items = 3.0 * (double(n1) + double(n2));
    const corepath path = choosepath(items * (double(s.c.r) + 1.0), double(n1) + n2, int64_t(n1) + n2);
    schurcend end;
    if (path.k == kernel::scalar || n1 + n2 <= 0) {  // nothing to eliminate: no buffers (G may have no rows and any r)
        end = schurcref(s);
    } else {
        const int32_t nm = std::max(n2, 1), nr = std::max(n1, 1);
        const int32_t r = std::max(s.c.r, 1), rB = std::max(s.c.rB, 1);
        const schurcbuffers b = {{complexes(nm), complexes(nm)}, {complexes(nr), complexes(nr)},
                                 complexes(r), complexes(r), complexes(rB)};
        end = schurcfast(s, b, path);
        for (const carray &a : {b.lm[0], b.lm[1], b.right[0], b.right[1], b.bnext, b.gz, b.bz}) release(a);
    }
    if (end == schurcend::stopped) *flag = 1.0;
    release(s);
    if (end == schurcend::nulldenominator) nulldenominator();
}

void schurcmv(int32_t n1, int32_t n2, double *xre, double *xim, double *yre, double *yim,
              double *Gre, double *Gim, double *Bre, double *Bim, const int32_t *dimsG,
              const int32_t *dimsB, int32_t n3)
{
    const mvproblem mv = {makegenerators(xre, xim, yre, yim, Gre, Gim, Bre, Bim, dimsG, dimsB), n1, n2, n3};
    // One pass: every row and column through all n1 steps.
    const double work = double(n1) * (double(n2) + double(n3)) * 2.0 * (double(mv.c.r) + 1.0);
    const corepath path = choosepath(work, 1.0, int64_t(n2) + n3);
    bool nullseen;
    if (path.k == kernel::scalar) {
        // The pivot column and row, indexed by matrix row and column; only positions n1.. are used.
        const carray col = complexes(n1 + n2), row = complexes(n1 + n3);
        nullseen = schurcmvref(mv, col, row);
        release(col);
        release(row);
    } else {
        nullseen = schurcmvfast(mv, path);
    }
    if (nullseen) nulldenominator();
}

int32_t cauchysolve(int32_t n, int32_t r, int32_t k, const double *xre, const double *xim, const double *yre,
                    const double *yim, const double *Gre, const double *Gim, int32_t ldG, const double *Bre,
                    const double *Bim, int32_t ldB, const double *bre, const double *bim, double *zre, double *zim)
{
    const solveinput in = {{xre, xim}, {yre, yim}, {Gre, Gim}, {Bre, Bim}, {bre, bim}, ldG, ldB, r};
    if (n <= 0 || k <= 0) return 0;
    const double eta = rhsnode(in, n);
    if (!std::isfinite(eta)) return -1;
    const int32_t R = r + k, rows = 2 * n, cols = n + k;
    solvestate s{};
    s.n = n;
    s.k = k;
    s.ncols = cols;
    s.c = {complexes(rows), complexes(cols), complexes(rows * R), complexes(cols * R), rows, R, cols, R};
    s.pcol = complexes(rows);
    s.prow = complexes(cols);
    s.zerostep = -1;
    solvesetup(s, in, eta);

    const solveend end = solveref(s);
    if (end == solveend::normal) solution(s, 0, n, {zre, zim}, n);
    for (const carray &a : {s.c.x, s.c.y, s.c.G, s.c.B, s.pcol, s.prow}) release(a);
    if (end == solveend::nulldenominator || s.nullseen) nulldenominator();
    return end == solveend::singular ? s.zerostep + 1 : 0;
}
