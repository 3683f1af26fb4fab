/*
 * ulv.cpp -- C's representation from K's bases and the generators, its
 * ULV factorisation and the solves (see hss.h), in double or in single
 * precision complex arithmetic (one template, the element type S).
 *
 * In the factorisation a node of size m with row basis U (m x ru) and
 * column basis Vh (rv x m), ru < m, is treated as follows.  LU of U with
 * partial pivoting, P1' U = [La; Lb] U1: with E = [I 0; -Lb La^-1 I], E P1'
 * U = [La U1; 0], so the last e = m - ru rows of E P1' C couple only to
 * the node's own columns.  Those rows B (e x m) have B' = P2 [L1; L2] U2,
 * so B P2 = U2' [L1' L2']: with the node's unknowns written as P2 Z w, Z =
 * [L1'^-1, -L1'^-1 L2'; 0 I], they read U2' w1 = (E P1' b)(ru+1:m), and
 * the first ru rows A and every other node see w1 only through D21 = (A
 * P2)(:, 1:e) L1'^-1 and Vh1 = (Vh P2)(:, 1:e) L1'^-1.  What remains, Dt =
 * (A P2)(:, e+1:m) - D21 L2' with the bases Ut = La U1 (the pivot rows of
 * U) and Vt = (Vh P2)(:, e+1:m) - Vh1 L2', is the node as its parent sees
 * it: siblings meet as [Dt1, Ut1 S12 Vt2; Ut2 S21 Vt1, Dt2], with the
 * bases Ut R and W Vt from the nested interpolations.  Everything is
 * LAPACK's LU and BLAS's triangular solves and products, about a third
 * of the work of orthogonal transforms of the same blocks.
 *
 * In the solve, the forward pass carries for each node the part of Vh x
 * already known (q, from the eliminated w1 of its subtree); the sibling's
 * rows take Ut S q off their right-hand side.  The backward pass turns
 * each node's [w1; w2] back by P2 Z.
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
    std::vector<S> d, u, v, tmp, ua;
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
    return (v.xl.size() + v.lu.size() + v.d21.size() + v.vh1.size() + v.ut.size() + v.s12.size() + v.s21.size()) *
               sizeof(S) +
           (v.p1.size() + v.p2.size()) * sizeof(int);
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
                nd.p1.resize(nd.ru);
                nd.p2.resize(e);
                nd.xl.resize(size_t(e) * nd.ru);
                nd.lu.resize(size_t(m) * e);
                nd.d21.resize(size_t(s) * e);
                nd.vh1.resize(size_t(nd.rv) * e);
            }
            nd.ut.resize(size_t(s) * nd.ru);
            nd.dt.resize(size_t(s) * s);
            nd.vt.resize(size_t(nd.rv) * s);
        }
        for (workspace<S> &w : space) {
            w.d.resize(size_t(mmax) * mmax);
            w.u.resize(size_t(mmax) * K);
            w.v.resize(size_t(K) * mmax);
            w.tmp.resize(size_t(mmax) * K);
            w.ua.resize(size_t(mmax) * K);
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
                const S *ua = a.ut.data(), *ub = b.ut.data();  // the remaining rows' bases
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
                // P1' U = [La; Lb] U1; the pivot rows of U are the remaining rows' basis
                int *p1 = nd.p1.data(), *p2 = nd.p2.data();
                copyblock(m, ru, U, m, w.ua.data(), m);
                int info = lapack::getrf(m, ru, U, m, p1);
                if (info < 0) {
                    failure = -info;
                    return;
                }
                lapack::laswp(ru, w.ua.data(), m, ru, p1);
                copyblock(ru, ru, w.ua.data(), m, nd.ut.data(), ru);
                // the free rows: (P1' D)(ru+1:m, :) - Lb La^-1 (P1' D)(1:ru, :)
                lapack::trsm('R', 'L', 'N', 'U', e, ru, one, U, m, U + ru, m);
                lapack::laswp(m, D, m, ru, p1);
                lapack::gemm('N', 'N', e, m, ru, S(-1), U + ru, m, D, m, one, D + ru, m);
                copyblock(e, ru, U + ru, m, nd.xl.data(), e);
                // their conjugate transpose B' = P2 [L1; L2] U2
                S *L = nd.lu.data();
                for (int j = 0; j < m; ++j)
                    for (int r = 0; r < e; ++r) L[j + size_t(r) * m] = std::conj(D[ru + r + size_t(j) * m]);
                info = lapack::getrf(m, e, L, m, p2);
                if (info < 0) {
                    failure = -info;
                    return;
                }
                if (info > 0) zero[v] = 1;
                // the first ru rows and Vh: columns interchanged by P2, then Z
                for (int i = 0; i < e; ++i) {
                    const int c = p2[i] - 1;
                    if (c == i) continue;
                    std::swap_ranges(D + size_t(i) * m, D + size_t(i) * m + s, D + size_t(c) * m);
                    std::swap_ranges(V + size_t(i) * rv, V + size_t(i) * rv + rv, V + size_t(c) * rv);
                }
                lapack::trsm('R', 'L', 'C', 'U', s, e, one, L, m, D, m);
                lapack::gemm('N', 'C', s, m - e, e, S(-1), D, m, L + e, m, one, D + size_t(e) * m, m);
                if (rv > 0) {
                    lapack::trsm('R', 'L', 'C', 'U', rv, e, one, L, m, V, rv);
                    lapack::gemm('N', 'C', rv, m - e, e, S(-1), V, rv, L + e, m, one, V + size_t(e) * rv, rv);
                }
                copyblock(s, s, D + size_t(e) * m, m, nd.dt.data(), s);
                copyblock(rv, s, V + size_t(e) * rv, ld(rv), nd.vt.data(), ld(rv));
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

/* x -= Ut t for a node's remaining rows' basis Ut and t (ru x nrhs). */
template <class S>
void takebasis(const ulvnode<S> &nd, const S *t, int ru, int nrhs, S *x, int ldx)
{
    const int s = nd.m - nd.e;
    lapack::gemm('N', 'N', s, nrhs, ru, S(-1), nd.ut.data(), ld(s), t, ld(ru), S(1), x, ldx);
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
                takebasis(a, w.tmp.data(), 2 * kr1, nrhs, x, m);
                for (int tt = 0; tt < 2; ++tt)
                    lapack::gemm('N', 'N', kr2, nrhs, kc1, one, nd.s21.data(), ld(kr2), q[c1].data() + size_t(tt) * kc1,
                                 ld(a.rv), nil, w.tmp.data() + size_t(tt) * kr2, ld(2 * kr2));
                takebasis(bb, w.tmp.data(), 2 * kr2, nrhs, x + s1, m);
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
                // E P1' x, then U2' w1 = its last e rows; the first ru rows go on to the parent
                lapack::laswp(nrhs, x, m, ru, nd.p1.data());
                lapack::gemm('N', 'N', e, nrhs, ru, S(-1), nd.xl.data(), e, x, m, one, x + ru, m);
                lapack::trsm('L', 'U', 'C', 'N', e, nrhs, one, nd.lu.data(), m, x + ru, m);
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
            if (e > 0) {
                // y1 = L1'^-1 (w1 - L2' w2), then the unknowns P2 y
                const S *L = nd.lu.data();
                lapack::gemm('C', 'N', e, nrhs, m - e, S(-1), L + e, m, y + e, m, S(1), y, m);
                lapack::trsm('L', 'L', 'C', 'U', e, nrhs, S(1), L, m, y, m);
                for (int i = e - 1; i >= 0; --i) {
                    const int c = nd.p2[i] - 1;
                    if (c != i)
                        for (int j = 0; j < nrhs; ++j) std::swap(y[i + size_t(j) * m], y[c + size_t(j) * m]);
                }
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
