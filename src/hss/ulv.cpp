/*
 * ulv.cpp -- C's representation from K's bases and the generators, its
 * ULV factorisation and the solves (see hss.h).
 *
 * In the factorisation a node of size m with row basis U (m x ru) and
 * column basis Vh (rv x m), ru < m, is treated as follows.  QL of U:
 * Q' U = [0; Ut], so the first e = m - ru rows of Q' C couple only to the
 * node's own columns.  LQ of those rows of Q' D: [L 0] = (Q' D)(1:e,:) Z',
 * Z unitary; with the node's unknowns written as Z' w, the first e
 * equations read L w1 = (Q' b)(1:e), and the other rows and every other
 * node see w1 only through D21 = (Q' D Z')(e+1:m, 1:e) and Vh1 = (Vh Z')(:,
 * 1:e).  What remains, Dt = (Q' D Z')(e+1:m, e+1:m) with the bases Ut and
 * Vt = (Vh Z')(:, e+1:m), is the node as its parent sees it: siblings meet
 * as [Dt1, Ut1 S12 Vt2; Ut2 S21 Vt1, Dt2], with the bases Ut R and W Vt
 * from the nested interpolations.
 *
 * In the solve, the forward pass carries for each node the part of Vh x
 * already known (q, from the eliminated w1 of its subtree); the sibling's
 * rows take Ut S q off their right-hand side.  The backward pass turns
 * each node's [w1; w2] back by Z'.  The reflectors are applied one by one
 * (the least workspace makes LAPACK take its unblocked path): for a few
 * right-hand sides, forming the blocked path's triangular factors would
 * cost more than applying them.
 */
#include "hss/hss.h"

#include "hss/lapack.h"
#include "hss/levels.h"

#include <algorithm>
#include <atomic>

namespace {

struct generators {
    const double *gr, *gi, *br, *bi;
    int n;
    cplx g(int i, int t) const { return {gr[i + size_t(t) * n], gi ? gi[i + size_t(t) * n] : 0.0}; }
    cplx bc(int j, int t) const { return {br[j + size_t(t) * n], bi ? -bi[j + size_t(t) * n] : 0.0}; }
};

struct workspace {
    std::vector<cplx> d, u, v, tmp, tau, work, ua, ub, unpacked;
};

int rankr(const kbasis &kb, int v) { return int(kb.rowskel[v].size()); }
int rankc(const kbasis &kb, int v) { return int(kb.colskel[v].size()); }

/*
 * A node's remaining rows' basis Ut ((m-e) x ru): when rows were
 * eliminated, the lower triangle of the last ru rows of the QL (stored
 * once, in uq), written out into scratch; else the basis itself.
 */
const cplx *basisof(const ulvnode &nd, cplx *scratch)
{
    if (nd.e == 0) return nd.ut.data();
    const int s = nd.m - nd.e, ru = nd.ru;
    if (!nd.packed.empty()) {
        for (int j = 0; j < ru; ++j)
            for (int r = 0; r < s; ++r)
                scratch[r + size_t(j) * s] = r >= j ? cplx(nd.packed[nd.e + r + size_t(j) * nd.m]) : cplx(0.0);
        return scratch;
    }
    for (int j = 0; j < ru; ++j)
        for (int r = 0; r < s; ++r) scratch[r + size_t(j) * s] = r >= j ? nd.uq[nd.e + r + size_t(j) * nd.m] : 0.0;
    return scratch;
}

/* The sizes of a node's four stored blocks: uq, top, d21, vh1. */
struct blocksizes {
    size_t uq, top, d21, vh1;
    size_t total() const { return uq + top + d21 + vh1; }
};

blocksizes sizesof(const ulvnode &nd)
{
    const size_t m = nd.m, e = nd.e, s = m - e;
    return {m * nd.ru, e * m, s * e, size_t(nd.rv) * e};
}

/* A node's stored blocks as doubles: its own fields, or the compact ones unpacked into scratch. */
struct nodeview {
    const cplx *uq, *top, *d21, *vh1;
};

nodeview viewof(const ulvnode &nd, cplx *scratch)
{
    if (nd.packed.empty()) return {nd.uq.data(), nd.top.data(), nd.d21.data(), nd.vh1.data()};
    const blocksizes z = sizesof(nd);
    for (size_t i = 0; i < z.total(); ++i) scratch[i] = cplx(nd.packed[i]);
    return {scratch, scratch + z.uq, scratch + z.uq + z.top, scratch + z.uq + z.top + z.d21};
}

/* c (m x n, leading dimension ldc) from a (leading dimension lda) */
void copyblock(int m, int n, const cplx *a, int lda, cplx *c, int ldc)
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

}  // namespace

cplx centry(const kbasis &kb, const double *gr, const double *gi, const double *br, const double *bi, int i, int j)
{
    const generators g{gr, gi, br, bi, kb.n};
    return (g.g(i, 0) * g.bc(j, 0) + g.g(i, 1) * g.bc(j, 1)) / (kb.x[i] - kb.y[j]);
}

size_t ulvfactor::bytes() const
{
    size_t b = (root.size()) * sizeof(cplx) + ipiv.size() * sizeof(int);
    for (const ulvnode &v : node)
        b += v.packed.size() * sizeof(std::complex<float>) +
             (v.uq.size() + v.tauu.size() + v.top.size() + v.taul.size() + v.d21.size() + v.vh1.size() + v.ut.size() +
              v.s12.size() + v.s21.size()) *
                 sizeof(cplx);
    return b;
}

int factor(ulvfactor &f, const kbasis &kb, const double *gr, const double *gi, const double *br, const double *bi,
           int threads, bool compact)
{
    f = ulvfactor();
    f.compact = compact;
    f.n = kb.n;
    f.kb = &kb;
    const hsstree &t = kb.tree;
    const generators gen{gr, gi, br, bi, kb.n};
    const int count = t.count();
    f.node.assign(count, {});
    const int members = std::max(1, threads);
    std::vector<workspace> space(members);
    std::vector<char> zero(count, 0);
    std::atomic<int> failure{0};
    const int K = 2 * std::max(1, kb.maxrank());

    for (int level = t.depth; level >= 0; --level) {
        const int first = hsstree::first(level), nodes = 1 << level;
        int mmax = 1;
        for (int v = first; v < first + nodes; ++v) {
            ulvnode &nd = f.node[v];
            if (t.leaf(v)) {
                nd.m = t.hi[v] - t.lo[v];
            } else {
                const ulvnode &a = f.node[2 * v + 1], &b = f.node[2 * v + 2];
                nd.m = (a.m - a.e) + (b.m - b.e);
                nd.s12.resize(size_t(rankr(kb, 2 * v + 1)) * rankc(kb, 2 * v + 2));
                nd.s21.resize(size_t(rankr(kb, 2 * v + 2)) * rankc(kb, 2 * v + 1));
            }
            const int m = nd.m;
            mmax = std::max(mmax, m);
            if (level == 0) {
                f.root.resize(size_t(m) * m);
                f.ipiv.resize(m);
                continue;
            }
            nd.ru = 2 * rankr(kb, v);
            nd.rv = 2 * rankc(kb, v);
            nd.e = std::max(0, m - nd.ru);
            const int e = nd.e, s = m - e;
            if (e > 0) {
                nd.tauu.resize(nd.ru);
                nd.taul.resize(e);
                if (compact) {
                    nd.packed.resize(sizesof(nd).total());
                } else {
                    nd.uq.resize(size_t(m) * nd.ru);
                    nd.top.resize(size_t(e) * m);
                    nd.d21.resize(size_t(s) * e);
                    nd.vh1.resize(size_t(nd.rv) * e);
                }
            }
            if (e == 0) nd.ut.resize(size_t(s) * nd.ru);
            nd.dt.resize(size_t(s) * s);
            nd.vt.resize(size_t(nd.rv) * s);
        }
        for (workspace &w : space) {
            w.d.resize(size_t(mmax) * mmax);
            w.u.resize(size_t(mmax) * K);
            w.v.resize(size_t(K) * mmax);
            w.tmp.resize(size_t(mmax) * K);
            w.ua.resize(size_t(mmax) * K);
            w.ub.resize(size_t(mmax) * K);
            w.tau.resize(mmax + K);
            w.work.resize(64 * size_t(mmax + K + 1));
        }

        auto work = [&](int i, int member) {
            const int v = first + i;
            ulvnode &nd = f.node[v];
            workspace &w = space[member];
            const int m = nd.m, lw = int(w.work.size());
            cplx *D = w.d.data(), *U = w.u.data(), *V = w.v.data();
            const int kr = level > 0 ? rankr(kb, v) : 0, kc = level > 0 ? rankc(kb, v) : 0;
            const int ru = nd.ru, rv = nd.rv;
            if (t.leaf(v)) {
                const int lo = t.lo[v];
                for (int j = 0; j < m; ++j)
                    for (int r = 0; r < m; ++r)
                        D[r + size_t(j) * m] =
                            (gen.g(lo + r, 0) * gen.bc(lo + j, 0) + gen.g(lo + r, 1) * gen.bc(lo + j, 1)) *
                            reciprocal(kb.x[lo + r] - kb.y[lo + j]);
                if (level > 0) {
                    const cplx *Pr = kb.rowP(v), *Wc = kb.colW(v);
                    for (int tt = 0; tt < 2; ++tt)
                        for (int j = 0; j < kr; ++j)
                            for (int r = 0; r < m; ++r)
                                U[r + size_t(tt * kr + j) * m] = gen.g(lo + r, tt) * Pr[r + size_t(j) * m];
                    for (int r = 0; r < m; ++r)
                        for (int tt = 0; tt < 2; ++tt)
                            for (int j = 0; j < kc; ++j)
                                V[(tt * kc + j) + size_t(r) * rv] = Wc[j + size_t(r) * kc] * gen.bc(lo + r, tt);
                }
            } else {
                const int c1 = 2 * v + 1, c2 = 2 * v + 2;
                const ulvnode &a = f.node[c1], &b = f.node[c2];
                const int s1 = a.m - a.e, s2 = b.m - b.e;
                const int kr1 = rankr(kb, c1), kc1 = rankc(kb, c1), kr2 = rankr(kb, c2), kc2 = rankc(kb, c2);
                const cplx *ua = basisof(a, w.ua.data()), *ub = basisof(b, w.ub.data());
                for (int j = 0; j < kc2; ++j)
                    for (int r = 0; r < kr1; ++r)
                        nd.s12[r + size_t(j) * kr1] = reciprocal(kb.x[kb.rowskel[c1][r]] - kb.y[kb.colskel[c2][j]]);
                for (int j = 0; j < kc1; ++j)
                    for (int r = 0; r < kr2; ++r)
                        nd.s21[r + size_t(j) * kr2] = reciprocal(kb.x[kb.rowskel[c2][r]] - kb.y[kb.colskel[c1][j]]);
                copyblock(s1, s1, a.dt.data(), s1, D, m);
                copyblock(s2, s2, b.dt.data(), s2, D + s1 + size_t(s1) * m, m);
                // Ut1 diag(S12, S12) Vt2 and Ut2 diag(S21, S21) Vt1
                for (int tt = 0; tt < 2; ++tt)
                    lapack::gemm('N', 'N', s1, kc2, kr1, 1.0, ua + size_t(tt) * kr1 * s1, ld(s1), nd.s12.data(),
                                 ld(kr1), 0.0, w.tmp.data() + size_t(tt) * kc2 * s1, ld(s1));
                lapack::gemm('N', 'N', s1, s2, 2 * kc2, 1.0, w.tmp.data(), ld(s1), b.vt.data(), ld(b.rv), 0.0,
                             D + size_t(s1) * m, m);
                for (int tt = 0; tt < 2; ++tt)
                    lapack::gemm('N', 'N', s2, kc1, kr2, 1.0, ub + size_t(tt) * kr2 * s2, ld(s2), nd.s21.data(),
                                 ld(kr2), 0.0, w.tmp.data() + size_t(tt) * kc1 * s2, ld(s2));
                lapack::gemm('N', 'N', s2, s1, 2 * kc1, 1.0, w.tmp.data(), ld(s2), a.vt.data(), ld(a.rv), 0.0, D + s1,
                             m);
                if (level > 0) {
                    const cplx *Pr = kb.rowP(v), *Wc = kb.colW(v);
                    const int lp = kr1 + kr2;
                    for (int tt = 0; tt < 2; ++tt) {
                        lapack::gemm('N', 'N', s1, kr, kr1, 1.0, ua + size_t(tt) * kr1 * s1, ld(s1), Pr, ld(lp), 0.0,
                                     U + size_t(tt) * kr * m, m);
                        lapack::gemm('N', 'N', s2, kr, kr2, 1.0, ub + size_t(tt) * kr2 * s2, ld(s2), Pr + kr1, ld(lp),
                                     0.0, U + s2 * 0 + s1 + size_t(tt) * kr * m, m);
                        lapack::gemm('N', 'N', kc, s1, kc1, 1.0, Wc, ld(kc), a.vt.data() + size_t(tt) * kc1, ld(a.rv),
                                     0.0, V + size_t(tt) * kc, ld(rv));
                        lapack::gemm('N', 'N', kc, s2, kc2, 1.0, Wc + size_t(kc1) * kc, ld(kc),
                                     b.vt.data() + size_t(tt) * kc2, ld(b.rv), 0.0,
                                     V + size_t(tt) * kc + size_t(s1) * rv, ld(rv));
                    }
                }
            }
            if (level == 0) {
                std::copy(D, D + size_t(m) * m, f.root.data());
                const int info = lapack::getrf(m, f.root.data(), ld(m), f.ipiv.data());
                if (info > 0) zero[v] = 1;
                if (info < 0) failure = -info;
                return;
            }
            const int e = nd.e, s = m - e;
            if (e > 0) {
                int info = lapack::geqlf(m, ru, U, m, w.tau.data(), w.work.data(), lw);
                info = info ? info : lapack::unmql('L', 'C', m, m, ru, U, m, w.tau.data(), D, m, w.work.data(), lw);
                info = info ? info : lapack::gelqf(e, m, D, m, w.tau.data() + ru, w.work.data(), lw);
                info = info ? info
                            : lapack::unmlq('R', 'C', s, m, e, D, m, w.tau.data() + ru, D + e, m, w.work.data(), lw);
                if (rv > 0 && !info)
                    info = lapack::unmlq('R', 'C', rv, m, e, D, m, w.tau.data() + ru, V, rv, w.work.data(), lw);
                if (info) {
                    failure = std::abs(info);
                    return;
                }
                for (int r = 0; r < e; ++r)
                    if (D[r + size_t(r) * m] == 0.0) zero[v] = 1;
                std::copy(w.tau.data(), w.tau.data() + ru, nd.tauu.data());
                std::copy(w.tau.data() + ru, w.tau.data() + ru + e, nd.taul.data());
                copyblock(s, s, D + e + size_t(e) * m, m, nd.dt.data(), s);
                copyblock(rv, s, V + size_t(e) * rv, ld(rv), nd.vt.data(), ld(rv));
                if (compact) {
                    // uq, top (e x m), d21 (s x e), vh1 (rv x e), each rounded once to single precision
                    std::complex<float> *p = nd.packed.data();
                    for (size_t i = 0; i < size_t(m) * ru; ++i) *p++ = std::complex<float>(U[i]);
                    for (int j = 0; j < m; ++j)
                        for (int r = 0; r < e; ++r) *p++ = std::complex<float>(D[r + size_t(j) * m]);
                    for (int j = 0; j < e; ++j)
                        for (int r = 0; r < s; ++r) *p++ = std::complex<float>(D[e + r + size_t(j) * m]);
                    for (int j = 0; j < e; ++j)
                        for (int r = 0; r < rv; ++r) *p++ = std::complex<float>(V[r + size_t(j) * rv]);
                } else {
                    std::copy(U, U + size_t(m) * ru, nd.uq.data());
                    copyblock(e, m, D, m, nd.top.data(), e);
                    copyblock(s, e, D + e, m, nd.d21.data(), s);
                    copyblock(rv, e, V, ld(rv), nd.vh1.data(), ld(rv));
                }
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
                    block().swap(f.node[c].dt);
                    block().swap(f.node[c].vt);
                }
        }
    }
    return 0;
}

namespace {

/* x -= Ut t for a node's remaining rows' basis Ut and t (ru x nrhs, overwritten); scratch for Ut. */
void takebasis(const ulvnode &nd, cplx *t, int ru, int nrhs, cplx *x, int ldx, cplx *scratch)
{
    const int s = nd.m - nd.e;
    if (nd.e == 0 || !nd.packed.empty()) {
        lapack::gemm('N', 'N', s, nrhs, ru, -1.0, basisof(nd, scratch), ld(s), t, ld(ru), 1.0, x, ldx);
        return;
    }
    // s = ru: Ut is the lower triangle of uq's last ru rows
    lapack::trmm('L', 'L', 'N', 'N', ru, nrhs, 1.0, nd.uq.data() + nd.e, nd.m, t, ld(ru));
    for (int j = 0; j < nrhs; ++j)
        for (int r = 0; r < s; ++r) x[r + size_t(j) * ldx] -= t[r + size_t(j) * ru];
}

}  // namespace

int solve(const ulvfactor &f, cplx *b, int nrhs, int threads)
{
    const kbasis &kb = *f.kb;
    const hsstree &t = kb.tree;
    const int count = t.count(), n = f.n;
    if (nrhs <= 0 || n == 0) return 0;
    std::vector<std::vector<cplx>> beta(count), q(count);
    int mmax = 1;
    for (int v = 0; v < count; ++v) {
        beta[v].assign(size_t(f.node[v].m) * nrhs, 0.0);
        q[v].assign(size_t(f.node[v].rv) * nrhs, 0.0);
        mmax = std::max(mmax, f.node[v].m);
    }
    const int members = std::max(1, threads);
    const int K = 2 * std::max(1, kb.maxrank());
    std::vector<workspace> space(members);
    size_t packedmost = 0;
    for (const ulvnode &nd : f.node)
        if (!nd.packed.empty()) packedmost = std::max(packedmost, sizesof(nd).total());
    for (workspace &w : space) {
        w.tmp.resize(size_t(K) * nrhs);
        w.work.resize(64 * size_t(nrhs + mmax + 1));
        w.ua.resize(size_t(mmax) * K);
        w.unpacked.resize(packedmost);
    }
    std::atomic<int> failure{0};

    for (int level = t.depth; level >= 0; --level) {
        const int first = hsstree::first(level), nodes = 1 << level;
        auto work = [&](int i, int member) {
            const int v = first + i;
            const ulvnode &nd = f.node[v];
            workspace &w = space[member];
            const int m = nd.m, e = nd.e,
                      lw = std::max(1, nrhs);  // the unblocked transforms: no triangular factor per call
            cplx *x = beta[v].data(), *qv = q[v].data();
            if (t.leaf(v)) {
                copyblock(m, nrhs, b + t.lo[v], n, x, m);
            } else {
                const int c1 = 2 * v + 1, c2 = 2 * v + 2;
                const ulvnode &a = f.node[c1], &bb = f.node[c2];
                const int s1 = a.m - a.e, s2 = bb.m - bb.e;
                const int kr1 = rankr(kb, c1), kc1 = rankc(kb, c1), kr2 = rankr(kb, c2), kc2 = rankc(kb, c2);
                copyblock(s1, nrhs, beta[c1].data() + a.e, a.m, x, m);
                copyblock(s2, nrhs, beta[c2].data() + bb.e, bb.m, x + s1, m);
                for (int tt = 0; tt < 2; ++tt)
                    lapack::gemm('N', 'N', kr1, nrhs, kc2, 1.0, nd.s12.data(), ld(kr1), q[c2].data() + size_t(tt) * kc2,
                                 ld(bb.rv), 0.0, w.tmp.data() + size_t(tt) * kr1, ld(2 * kr1));
                takebasis(a, w.tmp.data(), 2 * kr1, nrhs, x, m, w.ua.data());
                for (int tt = 0; tt < 2; ++tt)
                    lapack::gemm('N', 'N', kr2, nrhs, kc1, 1.0, nd.s21.data(), ld(kr2), q[c1].data() + size_t(tt) * kc1,
                                 ld(a.rv), 0.0, w.tmp.data() + size_t(tt) * kr2, ld(2 * kr2));
                takebasis(bb, w.tmp.data(), 2 * kr2, nrhs, x + s1, m, w.ua.data());
                if (level > 0) {
                    const int kc = rankc(kb, v);
                    const cplx *Wc = kb.colW(v);
                    for (int tt = 0; tt < 2; ++tt) {
                        lapack::gemm('N', 'N', kc, nrhs, kc1, 1.0, Wc, ld(kc), q[c1].data() + size_t(tt) * kc1,
                                     ld(a.rv), 0.0, qv + size_t(tt) * kc, ld(nd.rv));
                        lapack::gemm('N', 'N', kc, nrhs, kc2, 1.0, Wc + size_t(kc1) * kc, ld(kc),
                                     q[c2].data() + size_t(tt) * kc2, ld(bb.rv), 1.0, qv + size_t(tt) * kc, ld(nd.rv));
                    }
                }
            }
            if (level == 0) {
                const int info = lapack::getrs(m, nrhs, f.root.data(), ld(m), f.ipiv.data(), x, ld(m));
                if (info) failure = std::abs(info);
                return;
            }
            if (e > 0) {
                const nodeview nv = viewof(nd, w.unpacked.data());
                const int info =
                    lapack::unmql('L', 'C', m, nrhs, nd.ru, nv.uq, m, nd.tauu.data(), x, m, w.work.data(), lw);
                if (info) {
                    failure = std::abs(info);
                    return;
                }
                lapack::trsm('L', 'L', 'N', 'N', e, nrhs, 1.0, nv.top, e, x, m);
                lapack::gemm('N', 'N', m - e, nrhs, e, -1.0, nv.d21, ld(m - e), x, m, 1.0, x + e, m);
                lapack::gemm('N', 'N', nd.rv, nrhs, e, 1.0, nv.vh1, ld(nd.rv), x, m, 1.0, qv, ld(nd.rv));
            }
        };
        forlevel(nodes, members, work);
        if (failure.load()) return failure.load();
    }
    for (int level = 1; level <= t.depth; ++level) {
        const int first = hsstree::first(level), nodes = 1 << level;
        auto work = [&](int i, int member) {
            const int v = first + i, p = (v - 1) / 2;
            const ulvnode &nd = f.node[v];
            workspace &w = space[member];
            const int m = nd.m, e = nd.e,
                      lw = std::max(1, nrhs);  // the unblocked transforms: no triangular factor per call
            const int offset = v == 2 * p + 1 ? 0 : f.node[v - 1].m - f.node[v - 1].e;
            cplx *x = beta[v].data();
            copyblock(m - e, nrhs, beta[p].data() + offset, f.node[p].m, x + e, m);
            if (e > 0) {
                const nodeview nv = viewof(nd, w.unpacked.data());
                const int info =
                    lapack::unmlq('L', 'C', m, nrhs, e, nv.top, e, nd.taul.data(), x, m, w.work.data(), lw);
                if (info) failure = std::abs(info);
            }
            if (t.leaf(v)) copyblock(m, nrhs, x, m, b + t.lo[v], n);
        };
        forlevel(nodes, members, work);
        if (failure.load()) return failure.load();
    }
    if (t.depth == 0) copyblock(n, nrhs, beta[0].data(), n, b, n);
    return 0;
}
