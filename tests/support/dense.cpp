// The dense reference: structured matrices formed entry by entry, ordinary
// Gaussian elimination, and random cases whose carried entries are valid.
#include "support/dense.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace dense {

double cabs1(cplx a) { return std::fabs(a.real()) + std::fabs(a.imag()); }

namespace {

cplx innerproduct(const generators &c, int i, int j)
{
    cplx s = 0;
    for (int k = 0; k < c.r; ++k) s += c.g(i, k) * std::conj(c.b(j, k));
    return s;
}

// Group centres of the nodes, well apart from each other.
const cplx clusterA(-3, 0), clusterB(0, 3), clusterC(3, 0), clusterD(0, -3);

// n points around centre, spread on a unit circle (so that the points of one
// group are apart from each other too), slightly jittered.
std::vector<cplx> spread(source &rnd, cplx centre, int n)
{
    std::vector<cplx> p(n);
    for (int j = 0; j < n; ++j) p[j] = centre + std::polar(1.0, 2 * M_PI * (j + 0.2 * rnd.uniform()) / std::max(n, 1));
    return p;
}

std::vector<cplx> scatter(source &rnd, cplx centre, int n)
{
    std::vector<cplx> p(n);
    for (cplx &v : p) v = centre + rnd.disc(0.5);
    return p;
}

generators randomgenerators(source &rnd, int ldG, int r, int ldB, int rB)
{
    generators c;
    c.ldG = ldG;
    c.r = r;
    c.ldB = ldB;
    c.rB = rB;
    c.G.resize(static_cast<size_t>(ldG) * r);
    c.B.resize(static_cast<size_t>(ldB) * rB);
    for (cplx &v : c.G) v = rnd.point();
    for (cplx &v : c.B) v = rnd.point();
    return c;
}

// Keep row i of a generator on the columns in [from, to) of its first r.
void restrict(std::vector<cplx> &A, int ld, int r, int i, int from, int to)
{
    for (int k = 0; k < r; ++k)
        if (k < from || k >= to) A[i + k * ld] = 0;
}

void expectvalid(const matrix &m, const generators &c, const char *what)
{
    double res = displacementresidual(m, c);
    if (!(res < 1e-13))
        throw std::logic_error(std::string(what) + ": carried entries disagree with the generators, residual " +
                               std::to_string(res));
}

}  // namespace

cplx entry(const generators &c, int i, int j) { return innerproduct(c, i, j) / (c.x[i] - c.y[j]); }

double displacementresidual(const matrix &m, const generators &c)
{
    double worst = 0, scale = 0;
    for (int j = 0; j < m.cols; ++j)
        for (int i = 0; i < m.rows; ++i) {
            cplx gb = innerproduct(c, i, j);
            worst = std::max(worst, std::abs((c.x[i] - c.y[j]) * m(i, j) - gb));
            scale = std::max({scale, std::abs(gb), std::abs(m(i, j))});
        }
    return scale > 0 ? worst / scale : worst;
}

double relativegap(const generators &out, int i0, int j0, const matrix &ref, int ri, int rj, int rows, int cols)
{
    double worst = 0, scale = 0;
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i) {
            cplx want = ref(ri + i, rj + j);
            double gap = std::abs(entry(out, i0 + i, j0 + j) - want);
            worst = std::isnan(gap) ? INFINITY : std::max(worst, gap);
            scale = std::max(scale, std::abs(want));
        }
    return scale > 0 ? worst / scale : worst;
}

split::split(const generators &c) : dimsG{c.ldG, c.r}, dimsB{c.ldB, c.rB}
{
    auto apart = [](const std::vector<cplx> &v, std::vector<double> &re, std::vector<double> &im) {
        for (cplx a : v) {
            re.push_back(a.real());
            im.push_back(a.imag());
        }
    };
    apart(c.x, xre, xim);
    apart(c.y, yre, yim);
    apart(c.G, Gre, Gim);
    apart(c.B, Bre, Bim);
}

generators split::joined() const
{
    auto together = [](const std::vector<double> &re, const std::vector<double> &im) {
        std::vector<cplx> v(re.size());
        for (size_t i = 0; i < v.size(); ++i) v[i] = {re[i], im[i]};
        return v;
    };
    generators c;
    c.x = together(xre, xim);
    c.y = together(yre, yim);
    c.G = together(Gre, Gim);
    c.B = together(Bre, Bim);
    c.ldG = dimsG[0];
    c.r = dimsG[1];
    c.ldB = dimsB[0];
    c.rB = dimsB[1];
    return c;
}

double source::uniform() { return static_cast<double>(engine() >> 11) * 0x1p-52 - 1.0; }

cplx source::point()
{
    double re = uniform();
    return {re, uniform()};
}

cplx source::disc(double radius)
{
    double t = M_PI * uniform();
    return std::polar(radius * 0.5 * (uniform() + 1), t);
}

elimination eliminate(matrix a, int steps, int n1, int n2, bool pivot, bool swapnext)
{
    elimination e{a, {}, {}, {}};
    for (int i = 0; i < a.rows; ++i) e.row.push_back(i);
    auto interchange = [&](int s) {
        int f = s;
        if (pivot) {
            double best = cabs1(e.a(s, s));
            for (int i = std::max(s + 1, n1); i < n1 + n2; ++i)
                if (cabs1(e.a(i, s)) > best) {
                    best = cabs1(e.a(i, s));
                    f = i;
                }
        }
        for (int j = 0; j < a.cols; ++j) std::swap(e.a(s, j), e.a(f, j));
        std::swap(e.row[s], e.row[f]);
        e.chosen.push_back(f);
    };
    for (int s = 0; s < steps; ++s) {
        interchange(s);
        cplx p = e.a(s, s);
        e.pivot.push_back(p);
        for (int i = s + 1; i < a.rows; ++i) {
            cplx l = e.a(i, s) / p;
            if (l == 0.0) continue;
            for (int j = s; j < a.cols; ++j) e.a(i, j) -= l * e.a(s, j);
        }
    }
    if (swapnext) interchange(steps);
    return e;
}

generators mode1case(const mode1shape &s)
{
    source rnd(s.seed);
    generators c = randomgenerators(rnd, s.n1 + s.n2 + s.padG, s.r, s.n1 + s.n3 + s.padB, s.rB);
    std::vector<cplx> lead = spread(rnd, clusterA, s.n1);
    c.x = lead;
    c.y = lead;
    if (s.r >= 2) {
        // G(i,:) B(i',:)' = 0 inside the block, and x_i = y_i on its diagonal.
        for (int i = 0; i < s.n1; ++i) {
            restrict(c.G, c.ldG, s.r, i, 0, s.r / 2);
            restrict(c.B, c.ldB, s.r, i, s.r / 2, s.r);
        }
    } else {
        if (s.n1 > s.r) throw std::logic_error("mode 1: fewer generator columns than leading rows");
        // Distinct nodes; the leading rows of B made orthogonal, and those of G
        // solved from them: G(i,:) = -(x_i - y_i) B(i,:) / |B(i,:)|^2.
        for (cplx &v : c.y) v += 1.0;
        for (int i = 0; i < s.n1; ++i) {
            for (int i2 = 0; i2 < i; ++i2) {
                cplx d = 0, n = 0;
                for (int k = 0; k < s.r; ++k) {
                    d += c.b(i, k) * std::conj(c.b(i2, k));
                    n += std::norm(c.b(i2, k));
                }
                for (int k = 0; k < s.r; ++k) c.b(i, k) -= d / n * c.b(i2, k);
            }
            double n = 0;
            for (int k = 0; k < s.r; ++k) n += std::norm(c.b(i, k));
            for (int k = 0; k < s.r; ++k) c.g(i, k) = -(c.x[i] - c.y[i]) * c.b(i, k) / n;
        }
    }
    for (cplx v : scatter(rnd, clusterB, s.n2)) c.x.push_back(v);
    for (cplx v : scatter(rnd, clusterD, s.n3)) c.y.push_back(v);
    expectvalid(mode1matrix(c, s.n1, s.n2, s.n3), c, "mode 1 case");
    return c;
}

matrix mode1matrix(const generators &c, int n1, int n2, int n3)
{
    matrix m(n1 + n2, n1 + n3);
    for (int j = 0; j < m.cols; ++j)
        for (int i = 0; i < m.rows; ++i) m(i, j) = i < n1 && j < n1 ? cplx(i == j ? -1.0 : 0.0) : entry(c, i, j);
    return m;
}

generators mode0case(const mode0shape &s)
{
    const int n1 = s.n1, n2 = s.n2, r = s.r;
    if (r < 2) throw std::logic_error("mode 0: no valid case with fewer than two generator columns");
    source rnd(s.seed);
    generators c = randomgenerators(rnd, n1 + 2 * n2 + s.padG, r, 2 * n1 + n2 + s.padB, s.rB);

    std::vector<cplx> top = spread(rnd, clusterA, n1), bottom = spread(rnd, clusterC, n2);
    c.x = top;
    for (cplx v : scatter(rnd, clusterB, n2)) c.x.push_back(v);
    for (cplx v : bottom) c.x.push_back(v);
    c.y = top;
    for (cplx v : bottom) c.y.push_back(v);
    for (cplx v : scatter(rnd, clusterD, n1)) c.y.push_back(v);

    // Generator columns [0,t) are T, [t,t+1) L1 and [t+1,r) L2; with r = 2,
    // T = {0}, L1 = {1} and L2 is empty, the bottom rows of G then being zero.
    const int t = r == 2 ? 1 : (r - 1) / 2, l2 = t + 1;
    for (int j = 0; j < n1; ++j) {
        restrict(c.G, c.ldG, r, j, 0, t);            // top rows of G on T
        restrict(c.B, c.ldB, r, j, t, l2);           // left rows of B on L1
        restrict(c.B, c.ldB, r, n1 + n2 + j, t, r);  // right rows of B on L1+L2
    }
    for (int k = 0; k < n2; ++k) {
        if (r > 2) restrict(c.B, c.ldB, r, n1 + k, 0, l2);  // centre rows of B on T+L1
        restrict(c.G, c.ldG, r, n1 + n2 + k, l2, r);        // bottom rows of G on L2
    }
    // Middle row k of G, scaled, made orthogonal to centre row k of B: its
    // carried zero diagonal then agrees with the generators.
    for (int k = 0; k < n2; ++k) {
        const int i = n1 + k, j = n1 + k;
        cplx d = 0;
        double n = 0;
        for (int q = 0; q < r; ++q) {
            c.g(i, q) *= s.midscale;
            d += c.g(i, q) * std::conj(c.b(j, q));
            n += std::norm(c.b(j, q));
        }
        for (int q = 0; q < r; ++q) c.g(i, q) -= d / n * c.b(j, q);
    }
    expectvalid(mode0matrix(c, n1, n2), c, "mode 0 case");
    return c;
}

matrix mode0matrix(const generators &c, int n1, int n2)
{
    matrix m(n1 + 2 * n2, 2 * n1 + n2);
    for (int j = 0; j < m.cols; ++j)
        for (int i = 0; i < m.rows; ++i) {
            cplx v;
            if (i < n1)  // top: identity | entries | zero
                v = j < n1 ? cplx(i == j ? 1.0 : 0.0) : j < n1 + n2 ? entry(c, i, j) : 0.0;
            else if (i < n1 + n2)  // middle: entries, zero on the centre diagonal
                v = j == i ? 0.0 : entry(c, i, j);
            else {  // bottom row n1+n2+b: zero, then the unit at centre column n1+b
                const int b = i - n1 - n2;
                v = j < n1 + b ? 0.0 : j == n1 + b ? 1.0 : entry(c, i, j);
            }
            m(i, j) = v;
        }
    return m;
}

}  // namespace dense
