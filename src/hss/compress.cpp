/*
 * compress.cpp -- the tree and K's nested interpolative bases (see hss.h).
 *
 * At each level, leaves first, every node's candidate rows are compressed
 * against the columns out of its range, represented by the candidate
 * columns of the same level's nodes near its arc and by P proxy points on
 * a circle round the arc's centre (radius proxyratio r0, r0 the largest
 * distance from the centre to the arc); a node is near when some point of
 * its arc lies within nearratio r0 of the centre.  For a row on the arc
 * and a column beyond, the trapezoidal rule on the proxy circle
 * represents 1/(x - y) to about the rate below to the power P, so P
 * follows from the tolerance.  Columns likewise, with the roles of x and y exchanged.
 *
 * The decomposition is a column-pivoted QR (zgeqp3) of the matrix whose
 * columns are the candidates; its rank is the count of diagonal entries
 * of R above tol times the first, and the interpolation is R11 \ R12.
 */
#include "hss/hss.h"

#include "hss/lapack.h"
#include "hss/levels.h"

#include <algorithm>
#include <atomic>
#include <cmath>

hsstree maketree(int n, int leafsize)
{
    hsstree t;
    t.n = n;
    int depth = 0;
    while (depth < 30 && (int64_t(n) + (int64_t(1) << depth) - 1) >> depth > leafsize) ++depth;
    t.depth = depth;
    const int count = (2 << depth) - 1;
    t.lo.assign(count, 0);
    t.hi.assign(count, 0);
    t.hi[0] = n;
    for (int v = 0; 2 * v + 2 < count; ++v) {
        const int mid = t.lo[v] + (t.hi[v] - t.lo[v]) / 2;
        t.lo[2 * v + 1] = t.lo[v];
        t.hi[2 * v + 1] = mid;
        t.lo[2 * v + 2] = mid;
        t.hi[2 * v + 2] = t.hi[v];
    }
    return t;
}

size_t kbasis::bytes() const
{
    size_t b = (x.size() + y.size()) * sizeof(cplx);
    for (size_t v = 0; v < rowskel.size(); ++v)
        b += (rowskel[v].size() + colskel[v].size()) * sizeof(int) +
             (rowinterp[v].size() + colinterp[v].size()) * sizeof(cplx);
    return b;
}

int kbasis::maxrank() const
{
    size_t k = 0;
    for (size_t v = 0; v < rowskel.size(); ++v) k = std::max({k, rowskel[v].size(), colskel[v].size()});
    return int(k);
}

namespace {

const double pi = 3.14159265358979323846;

/* The arc of node v: its centre's angle and half width. */
struct arc {
    double centre, half;
};

arc arcof(const hsstree &t, int v)
{
    // x(lo) at angle -2 pi lo/n, y(hi-1) at -pi (2 hi - 1)/n
    const double a = -2.0 * pi * t.lo[v] / t.n, b = -pi * (2.0 * t.hi[v] - 1.0) / t.n;
    return {0.5 * (a + b), 0.5 * (a - b)};
}

double wrapped(double d)
{
    d = std::fmod(d, 2 * pi);
    if (d > pi) d -= 2 * pi;
    if (d < -pi) d += 2 * pi;
    return std::fabs(d);
}

/* The distance from the point of the circle at angle c to the nearest point of node w's arc. */
double distance(const hsstree &t, int w, double c)
{
    const arc a = arcof(t, w);
    const double d = std::min(wrapped(a.centre + a.half - c), wrapped(a.centre - a.half - c));
    return 2 * std::sin(0.5 * d);
}

/*
 * The geometry: proxies on the circle of radius proxyratio*r0, nodes near
 * within nearratio*r0.  The trapezoidal rule's error is about
 * (1/proxyratio)^P + (proxyratio/nearratio)^P.
 */
const double proxyratio = 1.5, nearratio = 2.25;

int proxycount(double tol)
{
    const double rate = std::max(1 / proxyratio, proxyratio / nearratio);
    const int p = int(std::ceil(std::log(tol / 4) / std::log(rate)));
    return std::max(16, std::min(p, 160));
}

/* 1/z as conj(z)/|z|^2: the differences of nodes are far from overflow and underflow. */
inline cplx reciprocal(cplx z)
{
    const double a = z.real(), b = z.imag(), d = a * a + b * b;
    return cplx(a / d, -b / d);
}

/* What one node's decompositions need, set out by the calling thread. */
struct nodeplan {
    std::vector<int> near;    // nodes of the level near the arc
    bool proxies = false;
    cplx centre;
    double radius = 0;
};

struct workspace {
    std::vector<cplx> a, tau, work, proxy;
    std::vector<double> rwork;
    std::vector<int> jpvt;
};

/*
 * Column ID of a (m x s, overwritten): a ~ a(:, skel) W, W k x s with the
 * identity in the skeleton's columns.  Writes skel (k entries, 0-based) and
 * W (k x s, leading dimension k) and returns k; -info on a LAPACK fault.
 */
int columnid(cplx *a, int m, int s, double tol, workspace &w, int *skel, cplx *W)
{
    std::fill(w.jpvt.begin(), w.jpvt.begin() + s, 0);
    const int lda = std::max(1, m);
    const int info = lapack::geqp3(m, s, a, lda, w.jpvt.data(), w.tau.data(), w.work.data(), int(w.work.size()),
                                   w.rwork.data());
    if (info != 0) return -std::abs(info);
    const int p = std::min(m, s);
    int k = 0;
    const double first = p > 0 ? std::abs(a[0]) : 0.0;
    while (k < p && first > 0 && std::abs(a[k + size_t(k) * lda]) > tol * first) ++k;
    // T = R11 \ R12 in place of R12
    lapack::trsm('L', 'U', 'N', 'N', k, s - k, 1.0, a, lda, a + size_t(k) * lda, lda);
    for (int j = 0; j < s; ++j) {
        cplx *col = W + size_t(w.jpvt[j] - 1) * std::max(1, k);
        if (j < k)
            for (int i = 0; i < k; ++i) col[i] = i == j ? 1.0 : 0.0;
        else
            for (int i = 0; i < k; ++i) col[i] = a[i + size_t(j) * lda];
    }
    for (int j = 0; j < k; ++j) skel[j] = w.jpvt[j] - 1;
    return k;
}

}  // namespace

int buildkbasis(kbasis &kb, int n, double tol, int leafsize, int threads)
{
    kb = kbasis();
    kb.n = n;
    kb.tol = tol;
    kb.leafsize = leafsize;
    kb.tree = maketree(n, leafsize);
    const hsstree &t = kb.tree;
    kb.x.resize(n);
    kb.y.resize(n);
    for (int j = 0; j < n; ++j) {
        kb.x[j] = std::polar(1.0, -pi * (2.0 * j) / n);
        kb.y[j] = std::polar(1.0, -pi * (2.0 * j + 1.0) / n);
    }
    const int count = t.count();
    kb.rowskel.assign(count, {});
    kb.colskel.assign(count, {});
    kb.rowinterp.assign(count, {});
    kb.colinterp.assign(count, {});
    const int P = proxycount(tol);
    std::vector<std::vector<int>> candr(count), candc(count);
    std::vector<int> rankr(count), rankc(count);
    const int members = std::max(1, threads);
    std::vector<workspace> space(members);
    std::atomic<int> failure{0};

    for (int level = t.depth; level >= 1; --level) {
        const int first = hsstree::first(level), nodes = 1 << level;
        // candidates: a leaf's own indices, else the children's skeletons
        for (int v = first; v < first + nodes; ++v) {
            candr[v].clear();
            candc[v].clear();
            if (t.leaf(v)) {
                for (int i = t.lo[v]; i < t.hi[v]; ++i) candr[v].push_back(i), candc[v].push_back(i);
            } else {
                for (int c : {2 * v + 1, 2 * v + 2}) {
                    candr[v].insert(candr[v].end(), kb.rowskel[c].begin(), kb.rowskel[c].end());
                    candc[v].insert(candc[v].end(), kb.colskel[c].begin(), kb.colskel[c].end());
                }
            }
        }
        // near nodes and proxies
        std::vector<nodeplan> plan(nodes);
        size_t most = 1, widest = 1;
        for (int i = 0; i < nodes; ++i) {
            const int v = first + i;
            const arc a = arcof(t, v);
            const double r0 = 2 * std::sin(0.5 * std::min(a.half, pi));
            nodeplan &p = plan[i];
            size_t rows = 0, cols = 0;
            for (int w = first; w < first + nodes; ++w) {
                if (w == v) continue;
                if (distance(t, w, a.centre) < nearratio * r0) {
                    p.near.push_back(w);
                    rows += candr[w].size();
                    cols += candc[w].size();
                } else {
                    p.proxies = true;
                }
            }
            p.centre = std::polar(1.0, a.centre);
            if (p.proxies) rows += P, cols += P;
            p.radius = proxyratio * r0;
            most = std::max({most, rows, cols});
            widest = std::max({widest, candr[v].size(), candc[v].size()});
            const size_t sr = candr[v].size(), sc = candc[v].size();
            kb.rowskel[v].assign(sr, 0);
            kb.colskel[v].assign(sc, 0);
            kb.rowinterp[v].assign(sr * sr, 0.0);
            kb.colinterp[v].assign(sc * sc, 0.0);
        }
        for (workspace &w : space) {
            w.a.resize(most * widest);
            w.tau.resize(widest);
            w.work.resize(64 * (widest + 1));
            w.rwork.resize(2 * widest);
            w.jpvt.resize(widest);
            w.proxy.resize(P);
        }

        auto work = [&](int i, int member) {
            const int v = first + i;
            const nodeplan &p = plan[i];
            workspace &w = space[member];
            const std::vector<int> &cr = candr[v], &cc = candc[v];
            const int sr = int(cr.size()), sc = int(cc.size());
            if (p.proxies)
                for (int k = 0; k < P; ++k) w.proxy[k] = p.centre + std::polar(p.radius, 2 * pi * k / P);
            // rows: the transpose, one column per candidate row
            int q = 0;
            for (int u : p.near) q += int(candc[u].size());
            if (p.proxies) q += P;
            for (int c = 0; c < sr; ++c) {
                cplx *col = w.a.data() + size_t(c) * std::max(1, q);
                const cplx xi = kb.x[cr[c]];
                int r = 0;
                for (int u : p.near)
                    for (int j : candc[u]) col[r++] = reciprocal(xi - kb.y[j]);
                if (p.proxies)
                    for (int k = 0; k < P; ++k) col[r++] = reciprocal(xi - w.proxy[k]);
            }
            std::vector<int> &rs = kb.rowskel[v];
            cplx *W = kb.rowinterp[v].data();   // k x sr first, then turned into sr x k below
            int k = columnid(w.a.data(), q, sr, tol, w, rs.data(), W);
            if (k < 0) {
                failure = k;
                return;
            }
            // sr x k interpolation P = W^T, written through the workspace
            for (int c = 0; c < sr; ++c)
                for (int j = 0; j < k; ++j) w.a[c + size_t(j) * sr] = W[j + size_t(c) * k];
            std::copy(w.a.begin(), w.a.begin() + size_t(sr) * k, W);
            for (int j = 0; j < k; ++j) rs[j] = cr[rs[j]];
            rankr[v] = k;
            // columns
            q = 0;
            for (int u : p.near) q += int(candr[u].size());
            if (p.proxies) q += P;
            for (int c = 0; c < sc; ++c) {
                cplx *col = w.a.data() + size_t(c) * std::max(1, q);
                const cplx yj = kb.y[cc[c]];
                int r = 0;
                for (int u : p.near)
                    for (int j : candr[u]) col[r++] = reciprocal(kb.x[j] - yj);
                if (p.proxies)
                    for (int k2 = 0; k2 < P; ++k2) col[r++] = reciprocal(w.proxy[k2] - yj);
            }
            std::vector<int> &cs = kb.colskel[v];
            k = columnid(w.a.data(), q, sc, tol, w, cs.data(), kb.colinterp[v].data());
            if (k < 0) {
                failure = k;
                return;
            }
            for (int j = 0; j < k; ++j) cs[j] = cc[cs[j]];
            rankc[v] = k;
        };
        forlevel(nodes, members, work);
        if (failure.load()) return -failure.load();
        for (int v = first; v < first + nodes; ++v) {
            kb.rowskel[v].resize(rankr[v]);
            kb.colskel[v].resize(rankc[v]);
            kb.rowinterp[v].resize(candr[v].size() * rankr[v]);
            kb.colinterp[v].resize(candc[v].size() * rankc[v]);
            kb.rowinterp[v].shrink_to_fit();
            kb.colinterp[v].shrink_to_fit();
        }
    }
    return 0;
}
