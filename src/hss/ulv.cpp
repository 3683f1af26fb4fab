/*
 * ulv.cpp -- C's representation from K's bases and the generators, its
 * ULV factorisation and the solves (see hss.h), in double or in single
 * precision complex arithmetic (one template, the element type S).
 *
 * In the factorisation a node of size m with row basis U (m x ru) and
 * column basis Vh (rv x m), ru < m, is treated as follows.  QR of U:
 * Q' U = [R; 0], so the last e = m - ru rows of Q' C couple only to the
 * node's own columns.  LQ of those rows of Q' D: [L 0] = (Q' D)(ru+1:m,:)
 * Z', Z unitary; with the node's unknowns written as Z' w, those e
 * equations read L w1 = (Q' b)(ru+1:m), and the other rows and every
 * other node see w1 only through D21 = (Q' D Z')(1:ru, 1:e) and Vh1 =
 * (Vh Z')(:, 1:e).  What remains, Dt = (Q' D Z')(1:ru, e+1:m) with the
 * bases Ut = R and Vt = (Vh Z')(:, e+1:m), is the node as its parent sees
 * it: siblings meet as [Dt1, Ut1 S12 Vt2; Ut2 S21 Vt1, Dt2], with the
 * bases Ut R and W Vt from the nested interpolations.  Q and Z are kept
 * as reflectors with their block triangular factors (lapack.h), formed
 * once, so that the transforms of D, Vh and of the solves' right-hand
 * sides are products.
 *
 * In the solve, the forward pass carries for each node the part of Vh x
 * already known (q, from the eliminated w1 of its subtree); the sibling's
 * rows take Ut S q off their right-hand side.  The backward pass turns
 * each node's [w1; w2] back by Z'.
 */
#include "hss/hss.h"

#include "hss/lapack.h"
#include "hss/levels.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

struct generators {
    const double *gr, *gi, *br, *bi;
    int n;
    cplx g(int i, int t) const { return {gr[i + size_t(t) * n], gi ? gi[i + size_t(t) * n] : 0.0}; }
    cplx bc(int j, int t) const { return {br[j + size_t(t) * n], bi ? -bi[j + size_t(t) * n] : 0.0}; }
};

template <class S>
struct workspace {
    std::vector<S> d, u, v, tmp, tau, work, ua, ub;
};

int rankr(const kbasis &kb, int v) { return int(kb.rowskel[v].size()); }
int rankc(const kbasis &kb, int v) { return int(kb.colskel[v].size()); }

template <class S>
ulvparts<S> &partsof(ulvfactor &f);
template <>
ulvparts<cplx> &partsof<cplx>(ulvfactor &f)
{
    return f.d;
}
template <>
ulvparts<cplxf> &partsof<cplxf>(ulvfactor &f)
{
    return f.s;
}
template <class S>
const ulvparts<S> &partsof(const ulvfactor &f)
{
    return partsof<S>(const_cast<ulvfactor &>(f));
}

/*
 * A node's remaining rows' basis Ut ((m-e) x ru): when rows were
 * eliminated, R, the upper triangle of the first ru rows of the QR (stored
 * once, in uq), written out into scratch; else the basis itself.
 */
template <class S>
const S *basisof(const ulvnode<S> &nd, S *scratch)
{
    if (nd.e == 0) return nd.ut.data();
    const int s = nd.m - nd.e, ru = nd.ru;
    for (int j = 0; j < ru; ++j)
        for (int r = 0; r < s; ++r) scratch[r + size_t(j) * s] = r <= j ? nd.uq[r + size_t(j) * nd.m] : S(0);
    return scratch;
}

/* c (m x n, leading dimension ldc) from a (leading dimension lda) */
template <class S>
void copyblock(int m, int n, const S *a, int lda, S *c, int ldc)
{
    for (int j = 0; j < n; ++j) std::copy(a + size_t(j) * lda, a + size_t(j) * lda + m, c + size_t(j) * ldc);
}

int ld(int m) { return std::max(1, m); }

/* 1/z as conj(z)/|z|^2: the differences of nodes are far from overflow and underflow. */
inline cplx reciprocal(cplx z)
{
    const double a = z.real(), b = z.imag(), d = a * a + b * b;
    return cplx(a / d, -b / d);
}

template <class S>
size_t blockbytes(const ulvnode<S> &v)
{
    return (v.uq.size() + v.tq.size() + v.lq.size() + v.tl.size() + v.d21.size() + v.vh1.size() + v.ut.size() +
            v.s12.size() + v.s21.size()) *
           sizeof(S);
}

}  // namespace

template <class S>
size_t ulvparts<S>::bytes() const
{
    size_t b = root.size() * sizeof(S);
    for (const std::vector<S> &m : interp) b += m.size() * sizeof(S);
    for (const ulvnode<S> &v : node) b += blockbytes(v);
    return b;
}

cplx centry(const kbasis &kb, const double *gr, const double *gi, const double *br, const double *bi, int i, int j)
{
    const generators g{gr, gi, br, bi, kb.n};
    return (g.g(i, 0) * g.bc(j, 0) + g.g(i, 1) * g.bc(j, 1)) / (kb.x[i] - kb.y[j]);
}

size_t ulvfactor::bytes() const { return d.bytes() + s.bytes() + ipiv.size() * sizeof(int); }

namespace {

template <class S>
int factorin(ulvfactor &f, const kbasis &kb, const generators &gen, int threads)
{
    ulvparts<S> &F = partsof<S>(f);
    const hsstree &t = kb.tree;
    const int count = t.count();
    F.node.assign(count, {});
    F.interp.resize(kb.interp.size());
    for (size_t i = 0; i < kb.interp.size(); ++i) F.interp[i].assign(kb.interp[i].begin(), kb.interp[i].end());
    auto rowP = [&](int v) { return F.interp[kb.rowslot[v]].data(); };
    auto colW = [&](int v) { return F.interp[kb.colslot[v]].data(); };
    const int members = std::max(1, threads);
    std::vector<workspace<S>> space(members);
    std::vector<char> zero(count, 0);
    std::atomic<int> failure{0};
    const int K = 2 * std::max(1, kb.maxrank());
    const S one(1), nil(0);

    for (int level = t.depth; level >= 0; --level) {
        const int first = hsstree::first(level), nodes = 1 << level;
        int mmax = 1;
        for (int v = first; v < first + nodes; ++v) {
            ulvnode<S> &nd = F.node[v];
            if (t.leaf(v)) {
                nd.m = t.hi[v] - t.lo[v];
            } else {
                const ulvnode<S> &a = F.node[2 * v + 1], &b = F.node[2 * v + 2];
                nd.m = (a.m - a.e) + (b.m - b.e);
                nd.s12.resize(size_t(rankr(kb, 2 * v + 1)) * rankc(kb, 2 * v + 2));
                nd.s21.resize(size_t(rankr(kb, 2 * v + 2)) * rankc(kb, 2 * v + 1));
            }
            const int m = nd.m;
            mmax = std::max(mmax, m);
            if (level == 0) {
                F.root.resize(size_t(m) * m);
                f.ipiv.resize(m);
                continue;
            }
            nd.ru = 2 * rankr(kb, v);
            nd.rv = 2 * rankc(kb, v);
            nd.e = std::max(0, m - nd.ru);
            const int e = nd.e, s = m - e;
            if (e > 0) {
                nd.tq.resize(size_t(std::min(nd.ru, lapack::panel)) * nd.ru);
                nd.tl.resize(size_t(std::min(e, lapack::panel)) * e);
                nd.uq.resize(size_t(m) * nd.ru);
                nd.lq.resize(size_t(e) * m);
                nd.d21.resize(size_t(s) * e);
                nd.vh1.resize(size_t(nd.rv) * e);
            }
            if (e == 0) nd.ut.resize(size_t(s) * nd.ru);
            nd.dt.resize(size_t(s) * s);
            nd.vt.resize(size_t(nd.rv) * s);
        }
        for (workspace<S> &w : space) {
            w.d.resize(size_t(mmax) * mmax);
            w.u.resize(size_t(mmax) * K);
            w.v.resize(size_t(K) * mmax);
            w.tmp.resize(size_t(mmax) * K);
            w.ua.resize(size_t(mmax) * K);
            w.ub.resize(size_t(mmax) * K);
            w.work.resize(size_t(mmax) * std::max(mmax, K));
        }

        auto work = [&](int i, int member) {
            const int v = first + i;
            ulvnode<S> &nd = F.node[v];
            workspace<S> &w = space[member];
            const int m = nd.m;
            S *D = w.d.data(), *U = w.u.data(), *V = w.v.data();
            const int kr = level > 0 ? rankr(kb, v) : 0, kc = level > 0 ? rankc(kb, v) : 0;
            const int ru = nd.ru, rv = nd.rv;
            if (t.leaf(v)) {
                const int lo = t.lo[v];
                for (int j = 0; j < m; ++j)
                    for (int r = 0; r < m; ++r)
                        D[r + size_t(j) * m] =
                            S((gen.g(lo + r, 0) * gen.bc(lo + j, 0) + gen.g(lo + r, 1) * gen.bc(lo + j, 1)) *
                              reciprocal(kb.x[lo + r] - kb.y[lo + j]));
                if (level > 0) {
                    const cplx *Pr = kb.rowP(v), *Wc = kb.colW(v);
                    for (int tt = 0; tt < 2; ++tt)
                        for (int j = 0; j < kr; ++j)
                            for (int r = 0; r < m; ++r)
                                U[r + size_t(tt * kr + j) * m] = S(gen.g(lo + r, tt) * Pr[r + size_t(j) * m]);
                    for (int r = 0; r < m; ++r)
                        for (int tt = 0; tt < 2; ++tt)
                            for (int j = 0; j < kc; ++j)
                                V[(tt * kc + j) + size_t(r) * rv] = S(Wc[j + size_t(r) * kc] * gen.bc(lo + r, tt));
                }
            } else {
                const int c1 = 2 * v + 1, c2 = 2 * v + 2;
                const ulvnode<S> &a = F.node[c1], &b = F.node[c2];
                const int s1 = a.m - a.e, s2 = b.m - b.e;
                const int kr1 = rankr(kb, c1), kc1 = rankc(kb, c1), kr2 = rankr(kb, c2), kc2 = rankc(kb, c2);
                const S *ua = basisof(a, w.ua.data()), *ub = basisof(b, w.ub.data());
                for (int j = 0; j < kc2; ++j)
                    for (int r = 0; r < kr1; ++r)
                        nd.s12[r + size_t(j) * kr1] = S(reciprocal(kb.x[kb.rowskel[c1][r]] - kb.y[kb.colskel[c2][j]]));
                for (int j = 0; j < kc1; ++j)
                    for (int r = 0; r < kr2; ++r)
                        nd.s21[r + size_t(j) * kr2] = S(reciprocal(kb.x[kb.rowskel[c2][r]] - kb.y[kb.colskel[c1][j]]));
                copyblock(s1, s1, a.dt.data(), s1, D, m);
                copyblock(s2, s2, b.dt.data(), s2, D + s1 + size_t(s1) * m, m);
                // Ut1 diag(S12, S12) Vt2 and Ut2 diag(S21, S21) Vt1
                for (int tt = 0; tt < 2; ++tt)
                    lapack::gemm('N', 'N', s1, kc2, kr1, one, ua + size_t(tt) * kr1 * s1, ld(s1), nd.s12.data(),
                                 ld(kr1), nil, w.tmp.data() + size_t(tt) * kc2 * s1, ld(s1));
                lapack::gemm('N', 'N', s1, s2, 2 * kc2, one, w.tmp.data(), ld(s1), b.vt.data(), ld(b.rv), nil,
                             D + size_t(s1) * m, m);
                for (int tt = 0; tt < 2; ++tt)
                    lapack::gemm('N', 'N', s2, kc1, kr2, one, ub + size_t(tt) * kr2 * s2, ld(s2), nd.s21.data(),
                                 ld(kr2), nil, w.tmp.data() + size_t(tt) * kc1 * s2, ld(s2));
                lapack::gemm('N', 'N', s2, s1, 2 * kc1, one, w.tmp.data(), ld(s2), a.vt.data(), ld(a.rv), nil, D + s1,
                             m);
                if (level > 0) {
                    const S *Pr = rowP(v), *Wc = colW(v);
                    const int lp = kr1 + kr2;
                    for (int tt = 0; tt < 2; ++tt) {
                        lapack::gemm('N', 'N', s1, kr, kr1, one, ua + size_t(tt) * kr1 * s1, ld(s1), Pr, ld(lp), nil,
                                     U + size_t(tt) * kr * m, m);
                        lapack::gemm('N', 'N', s2, kr, kr2, one, ub + size_t(tt) * kr2 * s2, ld(s2), Pr + kr1, ld(lp),
                                     nil, U + s1 + size_t(tt) * kr * m, m);
                        lapack::gemm('N', 'N', kc, s1, kc1, one, Wc, ld(kc), a.vt.data() + size_t(tt) * kc1, ld(a.rv),
                                     nil, V + size_t(tt) * kc, ld(rv));
                        lapack::gemm('N', 'N', kc, s2, kc2, one, Wc + size_t(kc1) * kc, ld(kc),
                                     b.vt.data() + size_t(tt) * kc2, ld(b.rv), nil,
                                     V + size_t(tt) * kc + size_t(s1) * rv, ld(rv));
                    }
                }
            }
            if (level == 0) {
                std::copy(D, D + size_t(m) * m, F.root.data());
                const int info = lapack::getrf(m, F.root.data(), ld(m), f.ipiv.data());
                if (info > 0) zero[v] = 1;
                if (info < 0) failure = -info;
                return;
            }
            const int e = nd.e, s = m - e;
            if (e > 0) {
                // Q' U = [R; 0]: the last e rows of Q' D are free; [L 0] = (Q' D)(ru+1:m, :) Z'
                S *B = D + ru;
                const int ldq = std::min(ru, lapack::panel), ldl = std::min(e, lapack::panel);
                int info = lapack::geqrt(m, ru, U, m, nd.tq.data(), ldq, w.work.data());
                info = info ? info : lapack::gemqrt('L', 'C', m, m, ru, U, m, nd.tq.data(), ldq, D, m, w.work.data());
                info = info ? info : lapack::gelqt(e, m, B, m, nd.tl.data(), ldl, w.work.data());
                info = info ? info : lapack::gemlqt('R', 'C', s, m, e, B, m, nd.tl.data(), ldl, D, m, w.work.data());
                if (rv > 0 && !info)
                    info = lapack::gemlqt('R', 'C', rv, m, e, B, m, nd.tl.data(), ldl, V, rv, w.work.data());
                if (info) {
                    failure = std::abs(info);
                    return;
                }
                for (int r = 0; r < e; ++r)
                    if (B[r + size_t(r) * m] == nil) zero[v] = 1;
                copyblock(s, s, D + size_t(e) * m, m, nd.dt.data(), s);
                copyblock(rv, s, V + size_t(e) * rv, ld(rv), nd.vt.data(), ld(rv));
                std::copy(U, U + size_t(m) * ru, nd.uq.data());
                copyblock(e, m, B, m, nd.lq.data(), e);
                copyblock(s, e, D, m, nd.d21.data(), s);
                copyblock(rv, e, V, ld(rv), nd.vh1.data(), ld(rv));
            } else {
                copyblock(m, m, D, m, nd.dt.data(), ld(m));
                copyblock(m, ru, U, m, nd.ut.data(), ld(m));
                copyblock(rv, m, V, ld(rv), nd.vt.data(), ld(rv));
            }
        };
        forlevel(nodes, members, work);
        if (failure.load()) return failure.load();
        for (int v = first; v < first + nodes; ++v) {
            if (zero[v]) f.singular = true;
            if (!t.leaf(v))
                for (int c : {2 * v + 1, 2 * v + 2}) {
                    blockof<S>().swap(F.node[c].dt);
                    blockof<S>().swap(F.node[c].vt);
                }
        }
    }
    return 0;
}

}  // namespace

int factor(ulvfactor &f, const kbasis &kb, const double *gr, const double *gi, const double *br, const double *bi,
           int threads, bool single)
{
    f = ulvfactor();
    f.single = single;
    f.n = kb.n;
    f.kb = &kb;
    const generators gen{gr, gi, br, bi, kb.n};
    return single ? factorin<cplxf>(f, kb, gen, threads) : factorin<cplx>(f, kb, gen, threads);
}

namespace {

/* x -= Ut t for a node's remaining rows' basis Ut and t (ru x nrhs, overwritten); scratch for Ut. */
template <class S>
void takebasis(const ulvnode<S> &nd, S *t, int ru, int nrhs, S *x, int ldx, S *scratch)
{
    const int s = nd.m - nd.e;
    if (nd.e == 0) {
        lapack::gemm('N', 'N', s, nrhs, ru, S(-1), basisof(nd, scratch), ld(s), t, ld(ru), S(1), x, ldx);
        return;
    }
    // s = ru: Ut is R, the upper triangle of uq's first ru rows
    lapack::trmm('L', 'U', 'N', 'N', ru, nrhs, S(1), nd.uq.data(), nd.m, t, ld(ru));
    for (int j = 0; j < nrhs; ++j)
        for (int r = 0; r < s; ++r) x[r + size_t(j) * ldx] -= t[r + size_t(j) * ru];
}

/*
 * One right-hand side through the block reflectors by level-2 products:
 * LAPACK's application (gemqrt, gemlqt) goes through level-3 routines,
 * whose setting up outweighs the work on a single column.  The order
 * and the forms are LAPACK's: for the QR, Q = B1 B2 ... with Bj = I - Yj
 * Tj Yj' (Yj unit lower trapezoidal in the columns of uq), and Q' x is Bj'
 * x for j = 1, 2, ...; for the LQ, whose reflectors lie in rows (Vj unit
 * upper trapezoidal), the unknowns Z' w are (I - Vj' Tj Vj) w for the
 * last block first.  w (panel entries) is scratch.
 */
template <class S>
void qrconj(int m, int k, const S *y, int ldy, const S *tf, int ldt, S *x, S *w)
{
    const int one = 1;
    const S plus(1), minus(-1);
    for (int c0 = 0; c0 < k; c0 += lapack::panel) {
        const int ib = std::min(lapack::panel, k - c0), rest = m - c0 - ib;
        const S *top = y + c0 + size_t(c0) * ldy, *bot = top + ib;
        std::copy(x + c0, x + c0 + ib, w);
        lapack::raw::trmv("L", "C", "U", &ib, top, &ldy, w, &one);
        if (rest > 0) lapack::raw::gemv("C", &rest, &ib, &plus, bot, &ldy, x + c0 + ib, &one, &plus, w, &one);
        lapack::raw::trmv("U", "C", "N", &ib, tf + size_t(c0) * ldt, &ldt, w, &one);
        if (rest > 0) lapack::raw::gemv("N", &rest, &ib, &minus, bot, &ldy, w, &one, &plus, x + c0 + ib, &one);
        lapack::raw::trmv("L", "N", "U", &ib, top, &ldy, w, &one);
        for (int i = 0; i < ib; ++i) x[c0 + i] -= w[i];
    }
}

template <class S>
void lqconj(int m, int k, const S *v, int ldv, const S *tf, int ldt, S *x, S *w)
{
    const int one = 1;
    const S plus(1), minus(-1);
    for (int r0 = (k - 1) / lapack::panel * lapack::panel; r0 >= 0; r0 -= lapack::panel) {
        const int ib = std::min(lapack::panel, k - r0), rest = m - r0 - ib;
        const S *left = v + r0 + size_t(r0) * ldv, *right = left + size_t(ib) * ldv;
        std::copy(x + r0, x + r0 + ib, w);
        lapack::raw::trmv("U", "N", "U", &ib, left, &ldv, w, &one);
        if (rest > 0) lapack::raw::gemv("N", &ib, &rest, &plus, right, &ldv, x + r0 + ib, &one, &plus, w, &one);
        lapack::raw::trmv("U", "N", "N", &ib, tf + size_t(r0) * ldt, &ldt, w, &one);
        if (rest > 0) lapack::raw::gemv("C", &ib, &rest, &minus, right, &ldv, w, &one, &plus, x + r0 + ib, &one);
        lapack::raw::trmv("U", "C", "U", &ib, left, &ldv, w, &one);
        for (int i = 0; i < ib; ++i) x[r0 + i] -= w[i];
    }
}

/* The powers of two that bring each column's largest entry near 1 (1 for a zero column). */
std::vector<double> columnscales(const cplx *b, int n, int nrhs)
{
    std::vector<double> scale(nrhs, 1.0);
    for (int j = 0; j < nrhs; ++j) {
        double most = 0;
        for (int i = 0; i < n; ++i)
            most = std::max({most, std::fabs(b[i + size_t(j) * n].real()), std::fabs(b[i + size_t(j) * n].imag())});
        if (most > 0) scale[j] = std::ldexp(1.0, -std::ilogb(most));
    }
    return scale;
}

template <class S>
int solvein(const ulvfactor &f, cplx *b, int nrhs, int threads)
{
    const ulvparts<S> &F = partsof<S>(f);
    const kbasis &kb = *f.kb;
    const hsstree &t = kb.tree;
    const int count = t.count(), n = f.n;
    std::vector<std::vector<S>> beta(count), q(count);
    int mmax = 1;
    for (int v = 0; v < count; ++v) {
        beta[v].assign(size_t(F.node[v].m) * nrhs, S(0));
        q[v].assign(size_t(F.node[v].rv) * nrhs, S(0));
        mmax = std::max(mmax, F.node[v].m);
    }
    // in single precision, each column scaled to a largest entry near 1 (powers of two: exact)
    const bool scaling = sizeof(S) < sizeof(cplx);
    std::vector<double> scale = scaling ? columnscales(b, n, nrhs) : std::vector<double>(nrhs, 1.0);
    const int members = std::max(1, threads);
    const int K = 2 * std::max(1, kb.maxrank());
    std::vector<workspace<S>> space(members);
    for (workspace<S> &w : space) {
        w.tmp.resize(size_t(K) * nrhs);
        w.work.resize(size_t(nrhs) * std::max(mmax, K));
        w.ua.resize(size_t(mmax) * K);
        w.d.resize(size_t(mmax) * nrhs);
    }
    std::atomic<int> failure{0};
    const S one(1), nil(0);

    for (int level = t.depth; level >= 0; --level) {
        const int first = hsstree::first(level), nodes = 1 << level;
        auto work = [&](int i, int member) {
            const int v = first + i;
            const ulvnode<S> &nd = F.node[v];
            workspace<S> &w = space[member];
            const int m = nd.m, e = nd.e, ru = nd.ru;
            S *x = beta[v].data(), *qv = q[v].data();
            if (t.leaf(v)) {
                for (int j = 0; j < nrhs; ++j)
                    for (int r = 0; r < m; ++r) x[r + size_t(j) * m] = S(b[t.lo[v] + r + size_t(j) * n] * scale[j]);
            } else {
                const int c1 = 2 * v + 1, c2 = 2 * v + 2;
                const ulvnode<S> &a = F.node[c1], &bb = F.node[c2];
                const int s1 = a.m - a.e, s2 = bb.m - bb.e;
                const int kr1 = rankr(kb, c1), kc1 = rankc(kb, c1), kr2 = rankr(kb, c2), kc2 = rankc(kb, c2);
                copyblock(s1, nrhs, beta[c1].data(), a.m, x, m);
                copyblock(s2, nrhs, beta[c2].data(), bb.m, x + s1, m);
                for (int tt = 0; tt < 2; ++tt)
                    lapack::gemm('N', 'N', kr1, nrhs, kc2, one, nd.s12.data(), ld(kr1), q[c2].data() + size_t(tt) * kc2,
                                 ld(bb.rv), nil, w.tmp.data() + size_t(tt) * kr1, ld(2 * kr1));
                takebasis(a, w.tmp.data(), 2 * kr1, nrhs, x, m, w.ua.data());
                for (int tt = 0; tt < 2; ++tt)
                    lapack::gemm('N', 'N', kr2, nrhs, kc1, one, nd.s21.data(), ld(kr2), q[c1].data() + size_t(tt) * kc1,
                                 ld(a.rv), nil, w.tmp.data() + size_t(tt) * kr2, ld(2 * kr2));
                takebasis(bb, w.tmp.data(), 2 * kr2, nrhs, x + s1, m, w.ua.data());
                if (level > 0) {
                    const int kc = rankc(kb, v);
                    const S *Wc = F.interp[kb.colslot[v]].data();
                    for (int tt = 0; tt < 2; ++tt) {
                        lapack::gemm('N', 'N', kc, nrhs, kc1, one, Wc, ld(kc), q[c1].data() + size_t(tt) * kc1,
                                     ld(a.rv), nil, qv + size_t(tt) * kc, ld(nd.rv));
                        lapack::gemm('N', 'N', kc, nrhs, kc2, one, Wc + size_t(kc1) * kc, ld(kc),
                                     q[c2].data() + size_t(tt) * kc2, ld(bb.rv), one, qv + size_t(tt) * kc, ld(nd.rv));
                    }
                }
            }
            if (level == 0) {
                const int info = lapack::getrs(m, nrhs, F.root.data(), ld(m), f.ipiv.data(), x, ld(m));
                if (info) failure = std::abs(info);
                return;
            }
            if (e > 0) {
                // Q' x, then L w1 = its last e rows; the first ru rows go on to the parent
                const int ldq = std::min(ru, lapack::panel);
                if (nrhs == 1) {
                    qrconj(m, ru, nd.uq.data(), m, nd.tq.data(), ldq, x, w.work.data());
                } else {
                    const int info =
                        lapack::gemqrt('L', 'C', m, nrhs, ru, nd.uq.data(), m, nd.tq.data(), ldq, x, m, w.work.data());
                    if (info) {
                        failure = std::abs(info);
                        return;
                    }
                }
                lapack::trsm('L', 'L', 'N', 'N', e, nrhs, one, nd.lq.data(), e, x + ru, m);
                lapack::gemm('N', 'N', m - e, nrhs, e, S(-1), nd.d21.data(), ld(m - e), x + ru, m, one, x, m);
                lapack::gemm('N', 'N', nd.rv, nrhs, e, one, nd.vh1.data(), ld(nd.rv), x + ru, m, one, qv, ld(nd.rv));
            }
        };
        forlevel(nodes, members, work);
        if (failure.load()) return failure.load();
    }
    auto out = [&](const S *x, int m, int lo) {
        for (int j = 0; j < nrhs; ++j)
            for (int r = 0; r < m; ++r) b[lo + r + size_t(j) * n] = cplx(x[r + size_t(j) * m]) / scale[j];
    };
    for (int level = 1; level <= t.depth; ++level) {
        const int first = hsstree::first(level), nodes = 1 << level;
        auto work = [&](int i, int member) {
            const int v = first + i, p = (v - 1) / 2;
            const ulvnode<S> &nd = F.node[v];
            workspace<S> &w = space[member];
            const int m = nd.m, e = nd.e, ru = nd.ru;
            const int offset = v == 2 * p + 1 ? 0 : F.node[v - 1].m - F.node[v - 1].e;
            // the node's unknowns [w1; w2], w1 from the forward pass, w2 from the parent, turned back by Z'
            S *x = beta[v].data(), *y = w.d.data();
            for (int j = 0; j < nrhs; ++j)
                std::copy(x + ru + size_t(j) * m, x + ru + size_t(j) * m + e, y + size_t(j) * m);
            copyblock(m - e, nrhs, beta[p].data() + offset, F.node[p].m, y + e, m);
            const int ldl = std::min(e, lapack::panel);
            if (e > 0 && nrhs == 1) {
                lqconj(m, e, nd.lq.data(), e, nd.tl.data(), ldl, y, w.work.data());
            } else if (e > 0) {
                const int info =
                    lapack::gemlqt('L', 'C', m, nrhs, e, nd.lq.data(), e, nd.tl.data(), ldl, y, m, w.work.data());
                if (info) failure = std::abs(info);
            }
            if (t.leaf(v)) out(y, m, t.lo[v]);
            else copyblock(m, nrhs, y, m, x, m);
        };
        forlevel(nodes, members, work);
        if (failure.load()) return failure.load();
    }
    if (t.depth == 0) out(beta[0].data(), n, 0);
    return 0;
}

}  // namespace

int solve(const ulvfactor &f, cplx *b, int nrhs, int threads)
{
    if (nrhs <= 0 || f.n == 0) return 0;
    return f.single ? solvein<cplxf>(f, b, nrhs, threads) : solvein<cplx>(f, b, nrhs, threads);
}
