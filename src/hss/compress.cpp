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
 * The decomposition is a column-pivoted QR of the matrix whose columns
 * are the candidates, by LAPACK's blocked steps (zlaqps) up to its rank:
 * the count of diagonal entries of R above tol times the first, and the
 * interpolation is R11 \ R12.
 */
#include "hss/hss.h"

#include "hss/lapack.h"
#include "hss/levels.h"

#include <algorithm>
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
    size_t b = (x.size() + y.size()) * sizeof(cplx) + (rowslot.size() + colslot.size()) * sizeof(int);
    for (const std::vector<cplx> &m : interp) b += m.size() * sizeof(cplx);
    for (size_t v = 0; v < rowskel.size(); ++v) b += (rowskel[v].size() + colskel[v].size()) * sizeof(int);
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

arc arcof(int n, long lo, long hi)
{
    // x(lo) at angle -2 pi lo/n, y(hi-1) at -pi (2 hi - 1)/n
    const double a = -2.0 * pi * lo / n, b = -pi * (2.0 * hi - 1.0) / n;
    return {0.5 * (a + b), 0.5 * (a - b)};
}

double wrapped(double d)
{
    d = std::fmod(d, 2 * pi);
    if (d > pi) d -= 2 * pi;
    if (d < -pi) d += 2 * pi;
    return std::fabs(d);
}

/* The distance from the point of the circle at angle c to the nearest point of the arc of lo..hi-1. */
double distance(int n, long lo, long hi, double c)
{
    const arc a = arcof(n, lo, hi);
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

/*
 * What one set of decompositions needs, set out by the calling thread: the
 * candidate rows and columns, the rows and columns standing for the
 * nearby nodes' (their candidates), and the proxy circle.  The results:
 * the skeletons (positions among the candidates) and the interpolations,
 * in buffers sized for full rank.
 */
struct subject {
    std::vector<int> cr, cc, nearrows, nearcols;
    bool proxies = false;
    cplx centre;
    double radius = 0;
    std::vector<int> sr, sc;  // skeleton positions, first kr, kc of them
    std::vector<cplx> P, W;   // cr.size() x kr, kc x cc.size()
    int kr = 0, kc = 0;
};

struct workspace {
    std::vector<cplx> a, tau, work, proxy;
    std::vector<double> rwork;
    std::vector<int> jpvt;
};

/* The steps of the pivoted QR taken at a time between looks at the rank (which is 20 to 60 here). */
const int qrblock = 8;

/*
 * Column ID of a (m x s, overwritten): a ~ a(:, skel) W, W k x s with the
 * identity in the skeleton's columns.  Writes skel (k entries, 0-based) and
 * W (k x s, leading dimension k) and returns k.  The QR with column
 * pivoting stops once the rank is known, a block of steps past it, where
 * geqp3 would go on through all s columns (at a leaf, 5 times the rank).
 */
int columnid(cplx *a, int m, int s, double tol, workspace &w, int *skel, cplx *W)
{
    const int lda = std::max(1, m);
    for (int j = 0; j < s; ++j) {
        w.jpvt[j] = j + 1;
        w.rwork[j] = w.rwork[s + j] = lapack::nrm2(m, a + size_t(j) * lda);
    }
    const int p = std::min(m, s);
    int k = 0, done = 0;
    double first = 0;
    bool ranked = false;
    while (!ranked && done < p) {
        const int steps = lapack::laqps(m, s - done, done, std::min(qrblock, p - done), a + size_t(done) * lda, lda,
                                        w.jpvt.data() + done, w.tau.data() + done, w.rwork.data() + done,
                                        w.rwork.data() + s + done, w.work.data(), w.work.data() + qrblock);
        if (done == 0) first = std::abs(a[0]);
        done += steps;
        while (k < done && first > 0 && std::abs(a[k + size_t(k) * lda]) > tol * first) ++k;
        ranked = k < done;
    }
    // T = R11 \ R12 in place of R12
    lapack::trsm('L', 'U', 'N', 'N', k, s - k, cplx(1.0), a, lda, a + size_t(k) * lda, lda);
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

/*
 * Every level of 4 nodes or more uses K's symmetry: K(i+a, j+a) =
 * exp(2 pi i a/n) K(i,j), indices modulo n, so a node's decompositions
 * depend on its size alone (its children's sizes follow from it), and each
 * level has at most two sizes.  One representative per size, at 0..L-1,
 * is compressed against its candidates turned by multiples of L (standing
 * for nodes of its size beside it) and the proxies; every node of that
 * size shares its interpolations, with its skeletons moved to its place.
 * On 4 nodes or more a node's neighbours on either side are near and the
 * nodes beyond them far (outside the proxy circle), so that the turned
 * copies stop before they reach round to the node itself.  The two
 * halves of level 1, each near all of the other, are compressed one by
 * one against the actual other half.
 */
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
    kb.rowslot.assign(count, -1);
    kb.colslot.assign(count, -1);
    const int P = proxycount(tol);
    const int members = std::max(1, threads);
    std::vector<workspace> space(members);
    // relative skeletons by size, for the level below (symmetric levels)
    std::vector<std::pair<int, std::pair<std::vector<int>, std::vector<int>>>> below;
    auto relative = [&](int size) -> const std::pair<std::vector<int>, std::vector<int>> & {
        for (auto &e : below)
            if (e.first == size) return e.second;
        return below.front().second;  // not reached: every child size is there
    };
    auto wrap = [n](long i) { return int(((i % n) + n) % n); };

    for (int level = t.depth; level >= 1; --level) {
        const int first = hsstree::first(level), nodes = 1 << level;
        const bool symmetric = nodes >= 4;
        std::vector<subject> subjects;
        std::vector<int> sizes;  // symmetric: the size of each subject
        if (symmetric) {
            for (int v = first; v < first + nodes; ++v) {
                const int L = t.hi[v] - t.lo[v];
                if (std::find(sizes.begin(), sizes.end(), L) == sizes.end()) sizes.push_back(L);
            }
            for (int L : sizes) {
                subject sj;
                if (level == t.depth) {
                    for (int i = 0; i < L; ++i) sj.cr.push_back(i), sj.cc.push_back(i);
                } else {
                    const int L1 = L / 2, L2 = L - L1;
                    const auto &a = relative(L1), &b = relative(L2);
                    sj.cr = a.first;
                    sj.cc = a.second;
                    for (int i : b.first) sj.cr.push_back(i + L1);
                    for (int i : b.second) sj.cc.push_back(i + L1);
                }
                const arc a = arcof(n, 0, L);
                const double r0 = 2 * std::sin(0.5 * std::min(a.half, pi));
                for (int side : {1, -1}) {
                    bool far = false;
                    for (int j = 1; j <= 8 && !far; ++j) {
                        const long lo = long(side) * j * L;
                        if ((j + 1) * long(L) > n) break;  // a copy would overlap the node: far ones not reached
                        if (distance(n, lo, lo + L, a.centre) < nearratio * r0) {
                            for (int i : sj.cr) sj.nearrows.push_back(wrap(lo + i));
                            for (int i : sj.cc) sj.nearcols.push_back(wrap(lo + i));
                        } else {
                            far = true;
                        }
                    }
                    if (!far) return -1;  // not reached: levels of 4 nodes or more have nodes far away
                }
                sj.proxies = true;
                sj.centre = std::polar(1.0, a.centre);
                sj.radius = proxyratio * r0;
                subjects.push_back(std::move(sj));
            }
        } else {
            for (int v = first; v < first + nodes; ++v) {
                subject sj;
                if (t.leaf(v)) {
                    for (int i = t.lo[v]; i < t.hi[v]; ++i) sj.cr.push_back(i), sj.cc.push_back(i);
                } else {
                    for (int c : {2 * v + 1, 2 * v + 2}) {
                        sj.cr.insert(sj.cr.end(), kb.rowskel[c].begin(), kb.rowskel[c].end());
                        sj.cc.insert(sj.cc.end(), kb.colskel[c].begin(), kb.colskel[c].end());
                    }
                }
                subjects.push_back(std::move(sj));
            }
            for (int i = 0; i < nodes; ++i) {
                const int v = first + i;
                const arc a = arcof(n, t.lo[v], t.hi[v]);
                const double r0 = 2 * std::sin(0.5 * std::min(a.half, pi));
                subject &sj = subjects[i];
                for (int w = first; w < first + nodes; ++w) {
                    if (w == v) continue;
                    if (distance(n, t.lo[w], t.hi[w], a.centre) < nearratio * r0) {
                        const subject &o = subjects[w - first];
                        sj.nearrows.insert(sj.nearrows.end(), o.cr.begin(), o.cr.end());
                        sj.nearcols.insert(sj.nearcols.end(), o.cc.begin(), o.cc.end());
                    } else {
                        sj.proxies = true;
                    }
                }
                sj.centre = std::polar(1.0, a.centre);
                sj.radius = proxyratio * r0;
            }
        }
        size_t most = 1, widest = 1;
        for (subject &sj : subjects) {
            const size_t pr = sj.proxies ? P : 0;
            most = std::max({most, sj.nearrows.size() + pr, sj.nearcols.size() + pr});
            widest = std::max({widest, sj.cr.size(), sj.cc.size()});
            sj.sr.assign(sj.cr.size(), 0);
            sj.sc.assign(sj.cc.size(), 0);
            sj.P.assign(sj.cr.size() * sj.cr.size(), 0.0);
            sj.W.assign(sj.cc.size() * sj.cc.size(), 0.0);
        }
        for (workspace &w : space) {
            w.a.resize(most * widest);
            w.tau.resize(widest);
            w.work.resize(qrblock * (widest + 1));
            w.rwork.resize(2 * widest);
            w.jpvt.resize(widest);
            w.proxy.resize(P);
        }

        auto work = [&](int i, int member) {
            subject &sj = subjects[i];
            workspace &w = space[member];
            const int sr = int(sj.cr.size()), sc = int(sj.cc.size());
            if (sj.proxies)
                for (int k = 0; k < P; ++k) w.proxy[k] = sj.centre + std::polar(sj.radius, 2 * pi * k / P);
            // rows: the transpose, one column per candidate row
            int q = int(sj.nearcols.size()) + (sj.proxies ? P : 0);
            for (int c = 0; c < sr; ++c) {
                cplx *col = w.a.data() + size_t(c) * std::max(1, q);
                const cplx xi = kb.x[sj.cr[c]];
                int r = 0;
                for (int j : sj.nearcols) col[r++] = reciprocal(xi - kb.y[j]);
                if (sj.proxies)
                    for (int k = 0; k < P; ++k) col[r++] = reciprocal(xi - w.proxy[k]);
            }
            cplx *W = sj.P.data();  // k x sr first, then turned into sr x k below
            int k = columnid(w.a.data(), q, sr, tol, w, sj.sr.data(), W);
            for (int c = 0; c < sr; ++c)
                for (int j = 0; j < k; ++j) w.a[c + size_t(j) * sr] = W[j + size_t(c) * k];
            std::copy(w.a.begin(), w.a.begin() + size_t(sr) * k, W);
            sj.kr = k;
            // columns
            q = int(sj.nearrows.size()) + (sj.proxies ? P : 0);
            for (int c = 0; c < sc; ++c) {
                cplx *col = w.a.data() + size_t(c) * std::max(1, q);
                const cplx yj = kb.y[sj.cc[c]];
                int r = 0;
                for (int j : sj.nearrows) col[r++] = reciprocal(kb.x[j] - yj);
                if (sj.proxies)
                    for (int k2 = 0; k2 < P; ++k2) col[r++] = reciprocal(w.proxy[k2] - yj);
            }
            k = columnid(w.a.data(), q, sc, tol, w, sj.sc.data(), sj.W.data());
            sj.kc = k;
        };
        forlevel(int(subjects.size()), members, work);

        // the results into the nodes
        std::vector<int> slot(subjects.size());
        for (size_t i = 0; i < subjects.size(); ++i) {
            subject &sj = subjects[i];
            sj.P.resize(sj.cr.size() * sj.kr);
            sj.W.resize(sj.cc.size() * sj.kc);
            slot[i] = int(kb.interp.size());
            kb.interp.push_back(std::move(sj.P));
            kb.interp.push_back(std::move(sj.W));
        }
        decltype(below) now;
        for (int v = first; v < first + nodes; ++v) {
            const int i =
                symmetric ? int(std::find(sizes.begin(), sizes.end(), t.hi[v] - t.lo[v]) - sizes.begin()) : v - first;
            const subject &sj = subjects[i];
            const int shift = symmetric ? t.lo[v] : 0;
            kb.rowskel[v].resize(sj.kr);
            kb.colskel[v].resize(sj.kc);
            for (int j = 0; j < sj.kr; ++j) kb.rowskel[v][j] = sj.cr[sj.sr[j]] + shift;
            for (int j = 0; j < sj.kc; ++j) kb.colskel[v][j] = sj.cc[sj.sc[j]] + shift;
            kb.rowslot[v] = slot[i];
            kb.colslot[v] = slot[i] + 1;
        }
        if (symmetric)
            for (size_t i = 0; i < subjects.size(); ++i) {
                const subject &sj = subjects[i];
                std::vector<int> r(sj.kr), c(sj.kc);
                for (int j = 0; j < sj.kr; ++j) r[j] = sj.cr[sj.sr[j]];
                for (int j = 0; j < sj.kc; ++j) c[j] = sj.cc[sj.sc[j]];
                now.push_back({sizes[i], {std::move(r), std::move(c)}});
            }
        below = std::move(now);
    }
    return 0;
}
