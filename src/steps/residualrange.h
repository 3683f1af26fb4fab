/*
 * residualrange.h -- the residual's rows (residual.h) as a template over
 * the lane type V, compiled into one table per lane type by
 * SELVANE_RESIDUALSET: the scalar reference (residual.cpp) and the vector
 * kernels (kernels/kernels_*.cpp), rows side by side in the lanes, the
 * tail of a range one row at a time.  Every lane gets the scalar
 * operations in the scalar order.
 */
#ifndef SELVANE_RESIDUALRANGE_H
#define SELVANE_RESIDUALRANGE_H

#include "steps/lanes.h"
#include "steps/residual.h"

namespace {

/* The mask of lanes of V. */
template <typename V>
using lanemaskof = decltype(zerolanes(cvec<V>{}));

/* Error-free transformations (no fused multiply-add: the build forbids contraction). */

/* s + e = a + b exactly (Knuth). */
template <typename V>
SELVANE_INLINE void twosum(V a, V b, V &s, V &e)
{
    s = a + b;
    const V v = s - a;
    e = (a - (s - v)) + (b - v);
}

/* a = h + l exactly, h and l of at most 26 significant bits (Veltkamp). */
template <typename V>
SELVANE_INLINE void split(V a, V &h, V &l)
{
    const V c = bcast<V>(134217729.0) * a;
    h = c - (c - a);
    l = a - h;
}

/* p + e = a * b exactly, a and b given with their halves (Dekker). */
template <typename V>
SELVANE_INLINE void twoprod(V a, V ah, V al, V b, V bh, V bl, V &p, V &e)
{
    p = a * b;
    e = (((ah * bh - p) + ah * bl) + al * bh) + al * bl;
}

/* A double-double accumulator: s + e by TwoSum, the errors gathered in lo. */
template <typename V>
SELVANE_INLINE void accumulate(V &hi, V &lo, V p, V perr)
{
    V s, e;
    twosum(hi, p, s, e);
    hi = s;
    lo = lo + (e + perr);
}

/* sqrt lane by lane, each correctly rounded like the scalar one (only the norm's pass takes it). */
SELVANE_INLINE double sqrtlanes(double a) { return __builtin_sqrt(a); }

template <typename V>
SELVANE_INLINE V sqrtlanes(V a)
{
    for (int l = 0; l < lanes<V>::n; ++l) a[l] = __builtin_sqrt(a[l]);
    return a;
}

/*
 * |c| without overflow or harmful underflow: m = cabs1(c) + 2^-1022 (the
 * addend keeps 1/m finite and changes only entries below about 2^-969),
 * then m * sqrt((re/m)^2 + (im/m)^2), both quotients at most 1.
 */
template <typename V>
SELVANE_INLINE V modulus(V re, V im)
{
    const V m = (fabslanes(re) + fabslanes(im)) + bcast<V>(0x1p-1022);
    const V w = bcast<V>(1.0) / m;
    const V a = re * w, b = im * w;
    return m * sqrtlanes(a * a + b * b);
}

/* The entry C(i,j) = ch + cl of the rows i..i+W-1 (nodes x) and column j, with a = A*cabs1(d)/|d|^2 for the floor. */
template <typename V>
SELVANE_INLINE void residualentry(const residualwork &w, int32_t i, int32_t j, cvec<V> x, cvec<V> &ch, cvec<V> &cl,
                                  V &a, lanemaskof<V> &zero)
{
    const int32_t n = w.n, r = w.r;
    // The numerator N = sum_t G(i,t)*conj(B(j,t)) in double-double, and A = sum_t cabs1(G)*cabs1(B).
    V nrh = bcast<V>(0.0), nrl = nrh, nih = nrh, nil = nrh, A = nrh;
    for (int32_t t = 0; t < r; ++t) {
        const int32_t gi = i + t * n, bj = j + t * n;
        const cvec<V> gh = loadc<V>(w.Gh, gi), gl = loadc<V>(w.Gl, gi);
        const cvec<V> g = plus(gh, gl);
        const cvec<V> bh = bcastc<V>(at(w.Bh, bj)), bl = bcastc<V>(at(w.Bl, bj));
        const cvec<V> b = plus(bh, bl);
        V p, e;
        // real part: g.re*b.re + g.im*b.im
        twoprod(g.re, gh.re, gl.re, b.re, bh.re, bl.re, p, e);
        accumulate(nrh, nrl, p, e);
        twoprod(g.im, gh.im, gl.im, b.im, bh.im, bl.im, p, e);
        accumulate(nrh, nrl, p, e);
        // imaginary part: b.re*g.im - g.re*b.im
        twoprod(g.im, gh.im, gl.im, b.re, bh.re, bl.re, p, e);
        accumulate(nih, nil, p, e);
        twoprod(g.re, gh.re, gl.re, b.im, bh.im, bl.im, p, e);
        accumulate(nih, nil, -p, -e);
        A = A + load<V>(w.Ga + gi) * bcast<V>(w.Ba[bj]);
    }
    V nr, ni, tmp;
    twosum(nrh, nrl, nr, tmp);
    nrl = tmp;
    twosum(nih, nil, ni, tmp);
    nil = tmp;
    // The denominator d = x_i - y_j exactly, as dh + dl.
    const cvec<V> y = bcastc<V>(at(w.y, j));
    cvec<V> dh, dl;
    twosum(x.re, -y.re, dh.re, dl.re);
    twosum(x.im, -y.im, dh.im, dl.im);
    const cvec<V> nh = {nr, ni};
    const V wd = invabs2(dh, zero);
    // q0 = N/d in double, then the remainder N - q0*d from exact products, then q1 = remainder/d.
    const cvec<V> q0 = cquot(nh, dh, wd);
    cvec<V> q0h, q0l, dhh, dhl;
    split(q0.re, q0h.re, q0l.re);
    split(q0.im, q0h.im, q0l.im);
    split(dh.re, dhh.re, dhl.re);
    split(dh.im, dhh.im, dhl.im);
    V p1, e1, p2, e2, s, f1, f2;
    twoprod(q0.re, q0h.re, q0l.re, dh.re, dhh.re, dhl.re, p1, e1);
    twoprod(q0.im, q0h.im, q0l.im, dh.im, dhh.im, dhl.im, p2, e2);
    twosum(nr, -p1, s, f1);
    twosum(s, p2, s, f2);
    const V remre = s + (((((nrl + f1) + f2) - e1) + e2) - q0.re * dl.re + q0.im * dl.im);
    twoprod(q0.re, q0h.re, q0l.re, dh.im, dhh.im, dhl.im, p1, e1);
    twoprod(q0.im, q0h.im, q0l.im, dh.re, dhh.re, dhl.re, p2, e2);
    twosum(ni, -p1, s, f1);
    twosum(s, -p2, s, f2);
    const V remim = s + (((((nil + f1) + f2) - e1) - e2) - q0.re * dl.im - q0.im * dl.re);
    const cvec<V> q1 = cquot(cvec<V>{remre, remim}, dh, wd);
    twosum(q0.re, q1.re, ch.re, cl.re);
    twosum(q0.im, q1.im, ch.im, cl.im);
    a = A * (cabs1(dh) * wd);  // at least A/|d|, with no second division
}

/* Column l's sums of the rows i..i+W-1 less C(i,j)*z(j,l), C(i,j) = ch + cl with ch split into chh + chl. */
template <typename V>
SELVANE_INLINE void residualterm(const residualwork &w, int32_t i, int32_t j, int32_t l, cvec<V> ch, cvec<V> chh,
                                 cvec<V> chl, cvec<V> cl, V a)
{
    const int32_t zj = j + l * w.n, ri = i + l * w.n;
    const cvec<V> zh = bcastc<V>(at(w.zh, zj)), zl = bcastc<V>(at(w.zl, zj));
    const cvec<V> z = plus(zh, zl);
    V hre = load<V>(w.hi.re + ri), lre = load<V>(w.lo.re + ri);
    V him = load<V>(w.hi.im + ri), lim = load<V>(w.lo.im + ri);
    V q1p, q1e, q2p, q2e;
    // real part: - ch.re*z.re + ch.im*z.im - cl.re*z.re + cl.im*z.im
    twoprod(ch.re, chh.re, chl.re, z.re, zh.re, zl.re, q1p, q1e);
    twoprod(ch.im, chh.im, chl.im, z.im, zh.im, zl.im, q2p, q2e);
    accumulate(hre, lre, -q1p, -q1e);
    accumulate(hre, lre, q2p, q2e);
    lre = lre + (cl.im * z.im - cl.re * z.re);
    // imaginary part: - ch.re*z.im - ch.im*z.re - cl.re*z.im - cl.im*z.re
    twoprod(ch.re, chh.re, chl.re, z.im, zh.im, zl.im, q1p, q1e);
    twoprod(ch.im, chh.im, chl.im, z.re, zh.re, zl.re, q2p, q2e);
    accumulate(him, lim, -q1p, -q1e);
    accumulate(him, lim, -q2p, -q2e);
    lim = lim - (cl.re * z.im + cl.im * z.re);
    store<V>(w.hi.re + ri, hre);
    store<V>(w.lo.re + ri, lre);
    store<V>(w.hi.im + ri, him);
    store<V>(w.lo.im + ri, lim);
    store<V>(w.F + ri, load<V>(w.F + ri) + a * bcast<V>(w.za[zj]));
}

/*
 * NB vectors of rows from i through every column j, each row's sums in its
 * lane: the vectors' chains of dependent operations side by side, so that
 * they overlap (one row's operations are the same for any NB).
 */
template <typename V, int NB>
SELVANE_INLINE void residualrows(const residualwork &w, int32_t i, lanemaskof<V> &zero)
{
    constexpr int W = lanes<V>::n;
    const int32_t n = w.n, k = w.k;
    cvec<V> x[NB];
    V rowsum[NB];
    SELVANE_UNROLL
    for (int b = 0; b < NB; ++b) {
        x[b] = loadc<V>(w.x, i + b * W);
        rowsum[b] = bcast<V>(0.0);
    }
    for (int32_t j = 0; j < n; ++j) {
        cvec<V> ch[NB], cl[NB], chh[NB], chl[NB];
        V a[NB];
        SELVANE_UNROLL
        for (int b = 0; b < NB; ++b) {
            residualentry<V>(w, i + b * W, j, x[b], ch[b], cl[b], a[b], zero);
            if (w.rowsum) rowsum[b] = rowsum[b] + modulus(ch[b].re, ch[b].im);
            split(ch[b].re, chh[b].re, chl[b].re);
            split(ch[b].im, chh[b].im, chl[b].im);
        }
        for (int32_t l = 0; l < k; ++l) {
            SELVANE_UNROLL
            for (int b = 0; b < NB; ++b) residualterm<V>(w, i + b * W, j, l, ch[b], chh[b], chl[b], cl[b], a[b]);
        }
    }
    for (int32_t l = 0; l < k; ++l) {
        SELVANE_UNROLL
        for (int b = 0; b < NB; ++b) {
            const int32_t ri = i + b * W + l * n;
            store<V>(w.hi.re + ri, load<V>(w.hi.re + ri) + load<V>(w.lo.re + ri));
            store<V>(w.hi.im + ri, load<V>(w.hi.im + ri) + load<V>(w.lo.im + ri));
        }
    }
    if (w.rowsum) {
        SELVANE_UNROLL
        for (int b = 0; b < NB; ++b) store<V>(w.rowsum + i + b * W, rowsum[b]);
    }
}

#ifndef SELVANE_RESIDUALBLOCK
#define SELVANE_RESIDUALBLOCK 2
#endif

/* Rows lo..hi-1: blocks of NB vectors, single vectors, then the tail one row at a time. */
template <typename V>
SELVANE_INLINE bool residualrange(const residualwork &w, int32_t lo, int32_t hi)
{
    constexpr int W = lanes<V>::n, NB = SELVANE_RESIDUALBLOCK;
    lanemaskof<V> zero{};
    bool tailzero = false;
    int32_t i = lo;
    for (; i + NB * W <= hi; i += NB * W) residualrows<V, NB>(w, i, zero);
    for (; i + W <= hi; i += W) residualrows<V, 1>(w, i, zero);
    if (W > 1)
        for (; i < hi; ++i) residualrows<double, 1>(w, i, tailzero);
    return anylane(zero) || tailzero;
}

}  // namespace

#define SELVANE_RESIDUALSET(NAME, ATTR, V)                                                                \
    namespace {                                                                                           \
    ATTR __attribute__((noinline)) bool NAME##residualrows(const residualwork &w, int32_t lo, int32_t hi) \
    {                                                                                                     \
        return residualrange<V>(w, lo, hi);                                                               \
    }                                                                                                     \
    }                                                                                                     \
    extern const residualset NAME##residual;                                                              \
    const residualset NAME##residual = {NAME##residualrows};

#endif
