/*
 * residual.cpp -- the residual's rows one at a time (residual.h): the
 * reference, which every vector kernel and every team must match bit for
 * bit.
 */
#include "steps/residualrange.h"

SELVANE_RESIDUALSET(scalar, , double)

double residualfloorfactor(int32_t n, int32_t r)
{
    const double rows = 4.0 * double(n) + 8.0;
    return 18.0 * double(r) * double(r) + 150.0 + 4.0 * rows * rows;
}

namespace {

double part(const double *a, int64_t i) { return a ? a[i] : 0.0; }

/* The larger of most and v, a NaN kept: a floor or norm that is not a number must show. */
double larger(double most, double v) { return v > most || v != v ? v : most; }

/* The halves and the magnitude of the n x c array a (leading dimension ld) into h, l (leading dimension n) and m. */
void splitinto(rinput a, int32_t ld, int32_t n, int32_t c, carray h, carray l, double *m)
{
    for (int32_t t = 0; t < c; ++t)
        for (int32_t i = 0; i < n; ++i) {
            const int64_t from = int64_t(i) + int64_t(t) * ld;
            const int32_t to = i + t * n;
            const double re = a.re[from], im = part(a.im, from);
            split(re, h.re[to], l.re[to]);
            split(im, h.im[to], l.im[to]);
            m[to] = cabs1(cval{re, im});
        }
}

}  // namespace

void residualsetup(const residualwork &w, rinput x, rinput y, rinput G, int32_t ldG, rinput B, int32_t ldB, rinput b,
                   rinput z)
{
    const int32_t n = w.n, k = w.k;
    for (int32_t i = 0; i < n; ++i) {
        put(w.x, i, {x.re[i], part(x.im, i)});
        put(w.y, i, {y.re[i], part(y.im, i)});
    }
    splitinto(G, ldG, n, w.r, w.Gh, w.Gl, w.Ga);
    splitinto(B, ldB, n, w.r, w.Bh, w.Bl, w.Ba);
    splitinto(z, n, n, k, w.zh, w.zl, w.za);
    for (int32_t q = 0; q < n * k; ++q) {
        const cval v = {b.re[q], part(b.im, q)};
        put(w.hi, q, v);
        put(w.lo, q, {0.0, 0.0});
        w.F[q] = cabs1(v);
    }
}

void residualfinish(const residualwork &w, double *floor, double *norm)
{
    const double factor = 0x1p-106 * residualfloorfactor(w.n, w.r);
    for (int32_t l = 0; l < w.k; ++l) {
        double most = 0.0;
        for (int32_t i = 0; i < w.n; ++i) most = larger(most, w.F[i + l * w.n]);
        floor[l] = factor * most;
    }
    if (norm && w.rowsum) {
        double most = 0.0;
        for (int32_t i = 0; i < w.n; ++i) most = larger(most, w.rowsum[i]);
        *norm = most;
    }
}
