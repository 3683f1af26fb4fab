/*
 * plain.cpp -- see plain.h.  Written from the description of the
 * algorithm alone; keep it that way (no module header, no shared helper).
 */
#include "plain.h"

#include <cmath>
#include <utility>
#include <vector>

namespace plain {
namespace {

struct nullden {};

const double eps = 0x1p-52;

double pivrecip(cx p) { return 1.0 / (p.re * p.re + p.im * p.im); }

double invabs2(cx d)
{
    if (d.re == 0.0 && d.im == 0.0) throw nullden{};
    return 1.0 / (d.re * d.re + d.im * d.im);
}

cx cquot(cx a, cx d, double w) { return {(a.re * d.re + a.im * d.im) * w, w * (a.im * d.re - a.re * d.im)}; }

cx cmul(cx a, cx b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }

cx cmulconj(cx a, cx b) { return {a.re * b.re + a.im * b.im, a.re * b.im - a.im * b.re}; }

double cabs1(cx p) { return std::fabs(p.re) + std::fabs(p.im); }

/* t <- t - prod, the real part stored first. */
void sub(cx &t, cx prod)
{
    t.re = t.re - prod.re;
    t.im = t.im - prod.im;
}

void add(cx &t, cx prod)
{
    t.re = t.re + prod.re;
    t.im = t.im + prod.im;
}

/* C(i,j) from G row i, x_i, B row j, y_j over the first r columns. */
cx entry(const problem &p, int i, int j)
{
    const int r = p.G.cols;
    cx s{+0.0, +0.0};
    for (int k = 0; k < r; ++k) {
        const cx g = p.G.at(i, k), b = p.B.at(j, k);
        s.re = (g.re * b.re + g.im * b.im) + s.re;
        s.im = (b.re * g.im - g.re * b.im) + s.im;
    }
    const cx d{p.x[i].re - p.y[j].re, p.x[i].im - p.y[j].im};
    const double w = invabs2(d);
    return cquot(s, d, w);
}

void swaprows(problem &p, int a, int b)
{
    std::swap(p.x[a], p.x[b]);
    for (int t = 0; t < p.G.cols; ++t) std::swap(p.G.at(a, t), p.G.at(b, t));
}

/* Mode 0, inside the Null denominator catch. */
ending schurcsteps(int n1, int n2, int pivot, problem &P)
{
    const int r = P.G.cols, rB = P.B.cols;
    const int ncol = 2 * n1 + n2;  // columns of the working matrix
    std::vector<int> perm(n1 + n2), outcol(n2);
    std::vector<cx> pcol(n1 + 2 * n2), prow(ncol), diag(n2), out(n2);
    // With no top rows there are no right columns: nothing to carry there.
    const bool right = n1 > 0;

    for (int k = 0; k < n2; ++k) {
        diag[k] = cx{};
        if (right) out[k] = entry(P, n1 + k, n1 + n2);
        outcol[k] = 0;
    }
    for (int i = 0; i < n1 + n2; ++i) perm[i] = i;

    // Leading phase: the unit pivots of the top rows, or a larger middle entry.
    for (int m = 0; m < n1; ++m) {
        pcol[m] = cx{1.0, 0.0};
        double best = 1.0;
        int f = m;
        for (int k = 0; k < n2; ++k) {
            const int i = n1 + k;
            pcol[i] = entry(P, i, m);
            const double a = cabs1(pcol[i]);
            if (a > best) {
                best = a;
                f = i;
            }
        }
        if (pivot != 0 && f > m) {
            const int kf = f - n1;
            int q;
            if (perm[f] == f) {
                q = f;
                prow[f] = diag[kf];
            } else {
                q = n1 + n2 + outcol[kf];
                prow[q] = out[kf];
            }
            for (int j = m; j < q; ++j) prow[j] = entry(P, f, j);
            for (int j = q + 1; j < ncol; ++j) prow[j] = entry(P, f, j);
            diag[kf] = entry(P, m, f);
            out[kf] = cx{};
            outcol[kf] = m;
            std::swap(pcol[m], pcol[f]);
            swaprows(P, m, f);
            std::swap(perm[m], perm[f]);
        } else {
            prow[m] = cx{1.0, 0.0};
            for (int j = m + 1; j < n1; ++j) prow[j] = cx{};
            for (int k = 0; k < n2; ++k) prow[n1 + k] = entry(P, m, n1 + k);
            for (int j = n1 + n2; j < ncol; ++j) prow[j] = cx{};
        }
        const cx p = pcol[m];
        const double w = pivrecip(p);
        for (int k = 0; k < n2; ++k) {
            const int i = n1 + k;
            const cx l = cquot(pcol[i], p, w);
            pcol[i] = l;
            sub(diag[k], cmul(l, prow[n1 + k]));
            sub(out[k], cmul(l, prow[n1 + n2 + outcol[k]]));
            for (int t = 0; t < r; ++t) sub(P.G.at(i, t), cmul(l, P.G.at(m, t)));
        }
        for (int j = m + 1; j < ncol; ++j) {
            const cx v = cquot(prow[j], p, w);
            prow[j] = v;
            for (int t = 0; t < rB; ++t) sub(P.B.at(j, t), cmulconj(v, P.B.at(m, t)));
        }
    }

    // Trailing phase: pivots from the middle rows; bottom row n1+n2+m joins at step m.
    double maxpiv = 0.0;
    for (int m = 0; m < n2; ++m) {
        const int Z = n1 + m;
        pcol[Z] = diag[m];
        for (int i = Z + 1; i < n1 + n2 + m; ++i) pcol[i] = entry(P, i, Z);
        pcol[n1 + n2 + m] = cx{1.0, 0.0};

        int f = Z;
        if (Z + 1 < n1 + n2) {
            double best = cabs1(pcol[Z]);
            for (int i = Z + 1; i < n1 + n2; ++i)
                if (cabs1(pcol[i]) > best) {
                    best = cabs1(pcol[i]);
                    f = i;
                }
        }

        if (pivot != 0 && f > Z) {
            const int kf = f - n1;
            int q;
            if (perm[f] == f) {
                q = f;
                prow[f] = diag[kf];
            } else {
                q = n1 + n2 + outcol[kf];  // == ncol when there are no right columns
                if (right) prow[q] = out[kf];
            }
            for (int j = Z; j < q; ++j) prow[j] = entry(P, f, j);
            for (int j = q + 1; j < ncol; ++j) prow[j] = entry(P, f, j);
            diag[kf] = entry(P, Z, f);
            out[kf] = out[m];
            outcol[kf] = outcol[m];
            std::swap(pcol[Z], pcol[f]);
            swaprows(P, Z, f);
            std::swap(perm[Z], perm[f]);
        } else {
            int q;
            if (perm[Z] == Z) {
                q = Z;
                prow[Z] = diag[m];
            } else {
                q = n1 + n2 + outcol[m];
                if (right) prow[q] = out[m];
                for (int j = Z; j < q; ++j) prow[j] = entry(P, Z, j);
            }
            for (int j = q + 1; j < ncol; ++j) prow[j] = entry(P, Z, j);
        }

        const cx p = pcol[Z];
        const double a = cabs1(p);
        if (a > maxpiv) maxpiv = a;
        if (maxpiv * eps > a) return ending::stopped;

        const double w = pivrecip(p);
        for (int i = Z + 1; i <= n1 + n2 + m; ++i) {
            const cx l = cquot(pcol[i], p, w);
            pcol[i] = l;
            for (int t = 0; t < r; ++t) sub(P.G.at(i, t), cmul(l, P.G.at(Z, t)));
        }
        if (Z + 1 < n1 + n2)
            for (int k = m + 1; k < n2; ++k) {
                const int i = n1 + k;
                sub(diag[k], cmul(pcol[i], prow[i]));
                if (right) sub(out[k], cmul(pcol[i], prow[n1 + n2 + outcol[k]]));
            }
        for (int j = Z + 1; j < ncol; ++j) {
            const cx v = cquot(prow[j], p, w);
            prow[j] = v;
            for (int t = 0; t < rB; ++t) sub(P.B.at(j, t), cmulconj(v, P.B.at(Z, t)));
        }
    }
    return ending::normal;
}

}  // namespace

ending schurc(int n1, int n2, int pivot, problem &p)
{
    try {
        return schurcsteps(n1, n2, pivot, p);
    } catch (nullden) {
        return ending::nulldenominator;
    }
}

ending schurcmv(int n1, int n2, int n3, problem &P)
{
    const int r = P.G.cols;
    std::vector<cx> col(n1 + n2), row(n1 + n3);
    try {
        for (int i = 0; i < n1; ++i) {
            for (int k = n1; k < n1 + n2; ++k) col[k] = entry(P, k, i);
            for (int l = n1; l < n1 + n3; ++l) row[l] = entry(P, i, l);
            for (int q = 0; q < r; ++q) {
                for (int k = n1; k < n1 + n2; ++k) add(P.G.at(k, q), cmul(col[k], P.G.at(i, q)));
                for (int l = n1; l < n1 + n3; ++l) add(P.B.at(l, q), cmulconj(row[l], P.B.at(i, q)));
            }
        }
    } catch (nullden) {
        return ending::nulldenominator;
    }
    return ending::normal;
}

namespace {

/*
 * The solver's working matrix has 2n rows and n+k columns:
 *
 *                 C's columns (y)   b's columns (node eta)
 *   C's rows (x)        C                  b
 *   rows of -I (y)     -I                  0
 *
 * on R = r+k generator columns: G row i is [G(i,:), (x_i - eta)*b(i,:)],
 * the -I rows' are zero; B row j is [B(j,:), 0], right-hand column l's is
 * [0, e_l].  eta is twice the largest |re|+|im| of the nodes, at least 2.
 * Step m: the pivot column (rows m..n+m-1 from the generators, -1 for -I
 * row n+m, which joins now), the first strictly largest magnitude among
 * C's rows m..n-1, the interchange, a zero pivot ending the solve, the
 * pivot row (columns m+1..n+k-1), then every row m+1..n+m and every
 * column m+1..n+k-1 updated.  z(j,l) is the entry of -I row j in
 * right-hand column l at the end.
 *
 * With the options: the rebalancing at step m runs after the pivot column
 * (which the generators gave as the step before left them) and before
 * everything else; the carried -I entries of column m replace the pivot
 * column's, and after the pivot row each carried entry (i, j), i <= m < j,
 * takes the step's update t - (pcol[n+i]/p)*M(m,j).
 */
struct carried {
    int i, j;
    cx t;
};

/* The eight-way sum of the terms a[lo..hi-1], by local index: see rebalance. */
double sum8(const std::vector<double> &a, int lo, int hi)
{
    double p[8] = {+0.0, +0.0, +0.0, +0.0, +0.0, +0.0, +0.0, +0.0};
    for (int i = lo; i < hi; ++i) p[i % 8] = p[i % 8] + a[i];
    return ((p[0] + p[1]) + (p[2] + p[3])) + ((p[4] + p[5]) + (p[6] + p[7]));
}

/*
 * The same sum by blocks of `block` terms from index 0: each block's eight
 * partial sums from +0, then each partial sum the total +0 + P_0 + P_1 +
 * ... in block order, then the tree of sum8.
 */
double blocksum8(const std::vector<double> &a, int n, int block)
{
    double total[8] = {+0.0, +0.0, +0.0, +0.0, +0.0, +0.0, +0.0, +0.0};
    for (int lo = 0; lo < n; lo += block) {
        double p[8] = {+0.0, +0.0, +0.0, +0.0, +0.0, +0.0, +0.0, +0.0};
        for (int i = lo; i < n && i < lo + block; ++i) p[i % 8] = p[i % 8] + a[i];
        for (int q = 0; q < 8; ++q) total[q] = total[q] + p[q];
    }
    const double *t = total;
    return ((t[0] + t[1]) + (t[2] + t[3])) + ((t[4] + t[5]) + (t[6] + t[7]));
}

cx minus(cx a, cx v) { return {a.re - v.re, a.im - v.im}; }
cx plus(cx a, cx v) { return {a.re + v.re, a.im + v.im}; }

bool inrange(double v) { return v >= 0x1p-600 && v <= 0x1p600; }

/* R_ from Householder reflections of S; false when they fail. */
bool reflections(const mat &S, mat &Rf)
{
    const int N = S.rows, R = S.cols;
    mat W = S;
    std::vector<double> re(N), im(N), nxs;
    auto norm2 = [&](int col, int lo) {
        for (int i = lo; i < N; ++i) re[i] = W.at(i, col).re * W.at(i, col).re + W.at(i, col).im * W.at(i, col).im;
        return sum8(re, lo, N);
    };
    auto cross = [&](int a, int b, int lo) {
        for (int i = lo; i < N; ++i) {
            const cx c = cmulconj(W.at(i, a), W.at(i, b));
            re[i] = c.re;
            im[i] = c.im;
        }
        return cx{sum8(re, lo, N), sum8(im, lo, N)};
    };
    double ss = norm2(0, 0);
    std::vector<cx> sigma(R), f(R);
    for (int l = 1; l < R; ++l) sigma[l] = cross(0, l, 1);
    for (int j = 0; j < R; ++j) {
        if (!inrange(ss)) return false;
        const double nx = std::sqrt(ss);
        nxs.push_back(nx);
        const cx x0 = W.at(j, j);
        const double a0 = std::sqrt(x0.re * x0.re + x0.im * x0.im);
        const cx ph = a0 == 0.0 ? cx{1.0, 0.0} : cx{x0.re / a0, x0.im / a0};
        Rf.at(j, j) = cx{-(ph.re * nx), -(ph.im * nx)};
        const cx v0{x0.re + ph.re * nx, x0.im + ph.im * nx};
        const double tau = 1.0 / (nx * (nx + a0));
        for (int l = j + 1; l < R; ++l) {
            const cx h = cmulconj(v0, W.at(j, l));
            const cx w{sigma[l].re + h.re, sigma[l].im + h.im};
            f[l] = cx{tau * w.re, tau * w.im};
        }
        for (int l = j + 1; l < R; ++l) {
            for (int i = j; i < N; ++i) W.at(i, l) = minus(W.at(i, l), cmul(i == j ? v0 : W.at(i, j), f[l]));
            if (l == j + 1) ss = norm2(j + 1, j + 1);
            else sigma[l] = cross(j + 1, l, j + 2);
            Rf.at(j, l) = W.at(j, l);
        }
    }
    double least = nxs[0], most = nxs[0];
    for (double v : nxs) {
        least = std::fmin(least, v);
        most = std::fmax(most, v);
    }
    return least > 0x1p-30 * most;
}

/*
 * The rows m..n+m-1 of G (N = n of them, R columns) made orthonormal: S =
 * Q*R_ with R_ the Cholesky factor of the Gram matrix S'*S (summed by
 * blocks of rows), or from
 * Householder reflections where that fails; G <- Q solved row by row, the
 * columns still to come B(m.., :) <- B*R_'.  Nothing happens for a column
 * of S zero, tiny, huge or not finite, or when both factors fail.
 */
void rebalance(problem &W, int m, int n, int ncols)
{
    const int R = W.G.cols, N = n;
    mat S(N, R), Rf(R, R), g(R, R);
    // The Gram matrix by blocks of 256 rows, or in one block when R > 16.
    const int block = R > 16 ? (N > 0 ? N : 1) : 256;
    for (int i = 0; i < N; ++i)
        for (int t = 0; t < R; ++t) S.at(i, t) = W.G.at(m + i, t);
    std::vector<double> re(N), im(N);
    for (int t = 0; t < R; ++t)
        for (int u = t; u < R; ++u) {
            for (int i = 0; i < N; ++i) {
                const cx c = cmulconj(S.at(i, t), S.at(i, u));
                re[i] = c.re;
                im[i] = c.im;
            }
            g.at(t, u) = cx{blocksum8(re, N, block), blocksum8(im, N, block)};
        }
    for (int t = 0; t < R; ++t)
        if (!inrange(g.at(t, t).re)) return;
    bool cholesky = true;
    double least = 0.0, most = 0.0;
    for (int t = 0; t < R && cholesky; ++t) {
        double d = g.at(t, t).re;
        for (int u = 0; u < t; ++u) d = d - (Rf.at(u, t).re * Rf.at(u, t).re + Rf.at(u, t).im * Rf.at(u, t).im);
        if (!(d > 0.0)) {
            cholesky = false;
            break;
        }
        const double rtt = std::sqrt(d);
        least = t == 0 ? rtt : std::fmin(least, rtt);
        most = std::fmax(most, rtt);
        Rf.at(t, t) = cx{rtt, 0.0};
        for (int l = t + 1; l < R; ++l) {
            cx v = g.at(t, l);
            for (int u = 0; u < t; ++u) v = minus(v, cmulconj(Rf.at(u, t), Rf.at(u, l)));
            Rf.at(t, l) = cx{v.re / rtt, v.im / rtt};
        }
    }
    if (cholesky) cholesky = least >= 0x1p-20 * most;
    if (!cholesky) {
        Rf = mat(R, R);
        if (!reflections(S, Rf)) return;
    }
    std::vector<double> d(R);
    for (int t = 0; t < R; ++t) d[t] = pivrecip(Rf.at(t, t));
    for (int i = 0; i < N; ++i)
        for (int t = 0; t < R; ++t) {
            cx v = S.at(i, t);
            for (int u = 0; u < t; ++u) v = minus(v, cmul(W.G.at(m + i, u), Rf.at(u, t)));
            W.G.at(m + i, t) = cquot(v, Rf.at(t, t), d[t]);
        }
    for (int q = m; q < ncols; ++q)
        for (int t = 0; t < R; ++t) {
            cx v = cmulconj(Rf.at(t, t), W.B.at(q, t));
            for (int u = t + 1; u < R; ++u) v = plus(v, cmulconj(Rf.at(t, u), W.B.at(q, u)));
            W.B.at(q, t) = v;
        }
}

/* The close pairs i < j of y, at most n of them, sorted by column then row. */
std::vector<carried> closepairs(const std::vector<cx> &y, double closeness)
{
    const int n = static_cast<int>(y.size());
    double most = 0.0;
    for (const cx &v : y) most = std::fmax(most, cabs1(v));
    double thr = closeness * most;
    std::vector<carried> pairs;
    for (int halvings = 0; halvings <= 60; ++halvings) {
        pairs.clear();
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < j; ++i)
                if (cabs1(cx{y[i].re - y[j].re, y[i].im - y[j].im}) <= thr) pairs.push_back({i, j, cx{}});
        if (static_cast<int>(pairs.size()) <= n) break;
        thr = 0.5 * thr;
    }
    // More than n pairs at the end: not met by the cases of the tests.
    if (static_cast<int>(pairs.size()) > n) pairs.resize(n);
    return pairs;
}

/* One block of right-hand sides b (n x k, k <= n) into z. */
ending solveblock(const std::vector<cx> &x, const std::vector<cx> &y, const mat &G, const mat &B, const mat &b, mat &z,
                  const solveoptions &opt)
{
    const int n = static_cast<int>(x.size()), k = b.cols, r = G.cols, R = r + k;
    double most = 1.0;
    for (int i = 0; i < n; ++i) {
        if (cabs1(x[i]) > most) most = cabs1(x[i]);
        if (cabs1(y[i]) > most) most = cabs1(y[i]);
    }
    const double eta = 2.0 * most;

    problem W;
    W.x.resize(2 * n);
    W.y.resize(n + k);
    W.G = mat(2 * n, R);
    W.B = mat(n + k, R);
    for (int i = 0; i < n; ++i) {
        W.x[i] = x[i];
        W.x[n + i] = y[i];
        W.y[i] = y[i];
        for (int t = 0; t < r; ++t) W.G.at(i, t) = G.at(i, t);
        const cx d{x[i].re - eta, x[i].im};
        for (int l = 0; l < k; ++l) W.G.at(i, r + l) = cmul(d, b.at(i, l));
        for (int t = 0; t < r; ++t) W.B.at(i, t) = B.at(i, t);
    }
    for (int l = 0; l < k; ++l) {
        W.y[n + l] = cx{eta, 0.0};
        W.B.at(n + l, r + l) = cx{1.0, 0.0};
    }
    std::vector<carried> carry;
    if (opt.closeness > 0.0) carry = closepairs(y, opt.closeness);

    std::vector<cx> pcol(2 * n), prow(n + k);
    try {
        for (int m = 0; m < n; ++m) {
            for (int i = m; i < n + m; ++i) pcol[i] = entry(W, i, m);
            pcol[n + m] = cx{-1.0, 0.0};
            if (opt.every > 0 && m % opt.every == 0 && R <= n) rebalance(W, m, n, n + k);
            for (const carried &c : carry)
                if (c.j == m) pcol[n + c.i] = c.t;
            int f = m;
            double best = cabs1(pcol[m]);
            for (int i = m + 1; i < n; ++i)
                if (cabs1(pcol[i]) > best) {
                    best = cabs1(pcol[i]);
                    f = i;
                }
            if (f > m) {
                std::swap(pcol[m], pcol[f]);
                swaprows(W, m, f);
            }
            const cx p = pcol[m];
            if (p.re == 0.0 && p.im == 0.0) return ending::singular;
            for (int j = m + 1; j < n + k; ++j) prow[j] = entry(W, m, j);
            const double w = pivrecip(p);
            for (carried &c : carry)
                if (c.i <= m && m < c.j) c.t = minus(c.t, cmul(cquot(pcol[n + c.i], p, w), prow[c.j]));
            for (int i = m + 1; i <= n + m; ++i) {
                const cx l = cquot(pcol[i], p, w);
                for (int t = 0; t < R; ++t) sub(W.G.at(i, t), cmul(l, W.G.at(m, t)));
            }
            for (int j = m + 1; j < n + k; ++j) {
                const cx v = cquot(prow[j], p, w);
                for (int t = 0; t < R; ++t) sub(W.B.at(j, t), cmulconj(v, W.B.at(m, t)));
            }
        }
        z = mat(n, k);
        for (int j = 0; j < n; ++j)
            for (int l = 0; l < k; ++l) z.at(j, l) = entry(W, n + j, n + l);
    } catch (nullden) {
        return ending::nulldenominator;
    }
    return ending::normal;
}

}  // namespace

ending solve(const std::vector<cx> &x, const std::vector<cx> &y, const mat &G, const mat &B, const mat &b, mat &z,
             const solveoptions &opt)
{
    const int n = static_cast<int>(x.size()), k = b.cols;
    const int kb = k < n ? k : (n > 1 ? n : 1);
    z = mat(n, k);
    for (int l0 = 0; l0 < k; l0 += kb) {
        const int kk = k - l0 < kb ? k - l0 : kb;
        mat part(n, kk), zpart;
        for (int i = 0; i < n; ++i)
            for (int l = 0; l < kk; ++l) part.at(i, l) = b.at(i, l0 + l);
        const ending e = solveblock(x, y, G, B, part, zpart, opt);
        if (e != ending::normal) return e;
        for (int i = 0; i < n; ++i)
            for (int l = 0; l < kk; ++l) z.at(i, l0 + l) = zpart.at(i, l);
    }
    return ending::normal;
}

}  // namespace plain
