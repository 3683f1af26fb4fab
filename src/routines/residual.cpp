/*
 * residual.cpp -- the residual as the gateway calls it: its scratch from
 * the host, the path by the cost model, the rows, the scratch given back,
 * and only then "Null denominator" if an entry met equal nodes.
 */
#include "routines/residual.h"

#include "routines/host.h"
#include "sharing/residualfast.h"

#include <initializer_list>

namespace {

// The count is raised to at least one, so a product of zero still gets an array: n = 3 with r = 0
// asks for one element, not none.
double *doubles(int32_t n) { return static_cast<double *>(mxCalloc(n > 0 ? n : 1, 8)); }
carray complexes(int32_t n) { return {doubles(n), doubles(n)}; }

void release(carray a)
{
    mxFree(a.re);
    mxFree(a.im);
}

}  // namespace

void cauchyresidual(int32_t n, int32_t r, int32_t k, const double *xre, const double *xim, const double *yre,
                    const double *yim, const double *Gre, const double *Gim, int32_t ldG, const double *Bre,
                    const double *Bim, int32_t ldB, const double *bre, const double *bim, const double *zre,
                    const double *zim, double *resre, double *resim, double *floor, double *norm)
{
    // Set ahead of the early return, so an empty system reports a norm of zero.
    if (norm) *norm = 0.0;
    if (n <= 0 || k <= 0) {
        // A null floor ends the loop at once; with n = 0 and k = 3, three zeros are written.
        for (int32_t l = 0; floor && l < k; ++l) floor[l] = 0.0;
        return;
    }
    residualwork w{};
    w.n = n;
    w.r = r;
    w.k = k;
    w.x = complexes(n);
    w.y = complexes(n);
    w.Gh = complexes(n * r);
    w.Gl = complexes(n * r);
    w.Bh = complexes(n * r);
    w.Bl = complexes(n * r);
    w.Ga = doubles(n * r);
    w.Ba = doubles(n * r);
    w.zh = complexes(n * k);
    w.zl = complexes(n * k);
    w.za = doubles(n * k);
    // The high parts go straight into the caller's result arrays, which is why w.hi is absent from
    // the releases below.
    w.hi = {resre, resim};
    w.lo = complexes(n * k);
    w.F = doubles(n * k);
    w.rowsum = norm ? doubles(n) : nullptr;
    residualsetup(w, {xre, xim}, {yre, yim}, {Gre, Gim}, ldG, {Bre, Bim}, ldB, {bre, bim}, {zre, zim});
    const bool zero = residualrun(w, choosepath(residualunits(w), 1.0, n));
    // residualfinish gets an array of k floors even when the caller wants none.
    double *floors = floor ? floor : doubles(k);
    residualfinish(w, floors, norm);
    if (!floor) mxFree(floors);
    for (const carray &a : {w.x, w.y, w.Gh, w.Gl, w.Bh, w.Bl, w.zh, w.zl, w.lo}) release(a);
    for (double *a : {w.Ga, w.Ba, w.za, w.F, w.rowsum}) mxFree(a);
    // Must stay last: nulldenominator does not return, so any release placed after it would be
    // skipped.
    if (zero) nulldenominator();
}
