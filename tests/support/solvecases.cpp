// Random calls of the solver's gateway, and their outcomes.
#include "support/solvecases.h"

namespace solvecases {

namespace {

using reference::block;
using reference::cplx;

block matrix(int rows, int cols) { return {rows, cols, std::vector<cplx>(size_t(rows) * cols)}; }

// n nodes on a circle of radius rad, spaced as t = 3*(2*(i + turn)/n - 1)
// spaces (1 - t^2, 2t)/(1 + t^2): with no library function, the same bits
// on every build.
void circle(block &b, int n, double rad, double turn)
{
    for (int i = 0; i < n; ++i) {
        const double t = 3.0 * (2.0 * (i + turn) / n - 1.0), d = 1.0 + t * t;
        b.v[i] = cplx(rad * ((1.0 - t * t) / d), rad * (2.0 * t / d));
    }
}

call draw(reference::stream &s, const std::string &name, int n, int r, int k)
{
    call c;
    c.name = name;
    const int rB = r + (s.below(4) == 0 ? 1 + s.below(2) : 0);
    c.in[0] = matrix(n, 1);
    c.in[1] = matrix(n, 1);
    c.in[2] = matrix(n, r);
    c.in[3] = matrix(n, rB);
    c.in[4] = matrix(n, k);
    static const double radii[] = {1.1, 1.2, 1.5, 2.0, 0.8};
    if (s.below(6) == 0) {  // four clusters of nodes, x and y apart
        for (int i = 0; i < n; ++i) {
            static const cplx centres[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
            const cplx centre = centres[i % 4];
            c.in[0].v[i] = centre + 0.05 * s.point();
            c.in[1].v[i] = centre + 0.05 * s.point() + cplx(0.2, 0.0);
        }
    } else {
        circle(c.in[0], n, 1.0, 0.0);
        circle(c.in[1], n, radii[s.below(5)], 0.5);
    }
    for (int b = 2; b < 5; ++b)
        for (cplx &v : c.in[b].v) v = s.point();
    return c;
}

}  // namespace

call random(uint64_t seed)
{
    reference::stream s{seed * 0x9e3779b97f4a7c15ULL + 7};
    static const int sizes[] = {1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 15, 16, 17, 21, 24, 31, 32, 33, 47, 64};
    const int n = s.below(10) == 0 ? 100 + s.below(200) : sizes[s.below(int(sizeof sizes / sizeof sizes[0]))];
    const int r = s.below(7), k = 1 + s.below(4);
    call c = draw(s, "solve-random-" + std::to_string(seed), n, r, k);
    block &x = c.in[0], &y = c.in[1], &G = c.in[2], &b = c.in[4];
    switch (s.below(8)) {
    case 0:  // a zero row of G: a zero row of C, so a zero pivot at some step
        for (int t = 0; t < G.cols; ++t) G.v[s.below(n) + size_t(t) * n] = 0;
        break;
    case 1:  // some x(i) = y(j): "Null denominator" where that entry is met
        x.v[s.below(n)] = y.v[s.below(n)];
        break;
    case 2:  // nodes far from 1
        for (block *nodes : {&x, &y})
            for (cplx &v : nodes->v) v *= 0x1p40;
        break;
    case 3:  // real data
        for (block *a : {&G, &c.in[3], &b})
            for (cplx &v : a->v) v = v.real();
        break;
    default: break;
    }
    return c;
}

call large(uint64_t seed, int n, int r, int k)
{
    reference::stream s{seed};
    return draw(s, "solve-large-" + std::to_string(n), n, r, k);
}

outcome run(mexhost::gateway fn, const call &c)
{
    std::vector<mexhost::array> in;
    for (const block &b : c.in) in.push_back(reference::toarray(b));
    std::vector<const mxArray *> p;
    for (const mexhost::array &a : in) p.push_back(a.get());
    const mexhost::callresult r = mexhost::call(fn, 1, p);
    outcome o;
    o.error = r.error;
    o.identifier = r.identifier;
    o.leftblocks = r.leftblocks;
    if (!r.ok()) return o;
    o.z = reference::fromarray(r.outputs[0].get());
    // The residual of that z (the engine's second form), its floor and C's norm: the same bits on every path too.
    p.push_back(r.outputs[0].get());
    const mexhost::callresult e = mexhost::call(fn, 3, p);
    if (!e.ok()) {
        o.error = "residual: " + e.error;
        o.identifier = e.identifier;
        return o;
    }
    o.leftblocks += e.leftblocks;
    for (int i = 0; i < 3; ++i)
        for (const cplx &v : reference::fromarray(e.outputs[i].get()).v) o.z.v.push_back(v);
    return o;
}

std::string difference(const outcome &a, const outcome &b)
{
    if (a.error != b.error || a.identifier != b.identifier)
        return "ended in \"" + b.error + "\" (" + b.identifier + "), not \"" + a.error + "\" (" + a.identifier + ")";
    if (b.leftblocks != 0) return std::to_string(b.leftblocks) + " scratch blocks left";
    return reference::difference("z", a.z, b.z);
}

}  // namespace solvecases
