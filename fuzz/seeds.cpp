/*
 * seeds.cpp -- writes the fuzz target's seed corpus.
 *
 *   selvane_fuzz_seeds DIR
 *
 * Each seed is a call in the byte code of callcode.h: well-formed calls of
 * both modes over a range of block sizes and generator widths, with and
 * without pivoting, scalars in every style, small pivots, coinciding and
 * nearly coinciding nodes and non-finite data; each mutation applied once to
 * a good call; and a few free-form calls.  Each seed ends in a path byte,
 * the seeds taking every kernel and thread count in turn (the well-formed
 * ones mostly with threads).  The output is the same on every run, so the
 * corpus in the repository can be rebuilt from this file.
 */
#include "callcode.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace callcode;

namespace {

using bytes = std::vector<uint8_t>;

bytes rawvalue(double re, double im)
{
    bytes b{rawcode};
    uint8_t t[8];
    std::memcpy(t, &re, 8);
    b.insert(b.end(), t, t + 8);
    std::memcpy(t, &im, 8);
    b.insert(b.end(), t, t + 8);
    return b;
}

// A small deterministic stream of codes, so that default entries vary.
struct stream {
    uint32_t s;
    uint8_t next(uint8_t below)
    {
        s = s * 1103515245u + 12345u;
        return uint8_t((s >> 16) % below);
    }
};

// A well-formed call; the hooks give the codes of particular entries (an
// empty result keeps the default).
struct wellformed {
    int mode = 0, n1 = 1, n2 = 1, n3 = 1, r = 1;
    uint8_t spare = 0, pivot = on, style = plain;
    std::function<bytes(bool x, int i)> node = [](bool, int) { return bytes{}; };
    std::function<uint8_t(bool G, int row)> scale = [](bool, int) { return unitscale; };
    std::function<bytes(bool G, int row, int col)> value = [](bool, int, int) { return bytes{}; };

    bytes encode(uint8_t first) const
    {
        stream s{uint32_t(n1 * 1000 + n2 * 100 + n3 * 10 + r + mode * 7)};
        bytes b{first, uint8_t(n1), uint8_t(n2), uint8_t(n3), uint8_t(r), spare, pivot, style};
        const int lx = (mode == 0 ? n1 + 2 * n2 : n1 + n2) + ((spare & extrax) ? 1 : 0);
        const int ly = (mode == 0 ? 2 * n1 + n2 : n1 + n3) + ((spare & extray) ? 1 : 0);
        const int gr = (mode == 0 ? n1 + 2 * n2 : n1 + n2) + ((spare >> 2) & 3);
        const int br = (mode == 0 ? 2 * n1 + n2 : n1 + n3) + ((spare >> 4) & 3);
        const int bc = r + (spare & 3);
        auto add = [&](const bytes &v, uint8_t fallback) {
            if (v.empty()) b.push_back(fallback);
            else b.insert(b.end(), v.begin(), v.end());
        };
        for (int i = 0; i < lx; ++i) add(node(true, i), s.next(copynode));
        for (int i = 0; i < ly; ++i) add(node(false, i), s.next(copynode));
        for (int i = 0; i < gr; ++i) b.push_back(scale(true, i));
        for (int i = 0; i < br; ++i) b.push_back(scale(false, i));
        for (int c = 0; c < r; ++c)
            for (int i = 0; i < gr; ++i) add(value(true, i, c), s.next(nancode));
        for (int c = 0; c < bc; ++c)
            for (int i = 0; i < br; ++i) add(value(false, i, c), s.next(nancode));
        return b;
    }
    bytes call() const { return encode(mode == 0 ? callcode::mode0 : callcode::mode1); }
    bytes mutatedcall(std::vector<bytes> mutations) const
    {
        bytes b = encode(uint8_t(callcode::mutated | (mode << 3)));
        b.push_back(uint8_t(mutations.size() - 1));
        for (const bytes &m : mutations) b.insert(b.end(), m.begin(), m.end());
        return b;
    }
};

wellformed good0(int n1, int n2, int r, uint8_t pivot)
{
    wellformed w;
    w.mode = 0, w.n1 = n1, w.n2 = n2, w.r = r, w.pivot = pivot;
    return w;
}

wellformed good1(int n1, int n2, int n3, int r)
{
    wellformed w;
    w.mode = 1, w.n1 = n1, w.n2 = n2, w.n3 = n3, w.r = r;
    return w;
}

// A free-form array: kind, flags, dimension codes, then the data bytes.
bytes array(uint8_t kind, uint8_t flags, uint8_t rows, uint8_t cols, bytes data = {})
{
    bytes b{kind, flags, rows, cols};
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A call of the solver's gateway: the first byte, n, r, k, the spare byte,
// node codes (x, then y), G's row scales, then value codes (G, B, b); the
// hooks give particular codes, as for the well-formed calls above.
struct solvecall {
    int n = 3, r = 2, k = 1;
    uint8_t spare = 0;
    std::function<bytes(bool x, int i)> node = [](bool, int) { return bytes{}; };
    std::function<uint8_t(int row)> scale = [](int) { return unitscale; };

    bytes call(std::vector<bytes> mutations = {}) const
    {
        stream s{uint32_t(n * 100 + r * 10 + k)};
        bytes b{uint8_t(callcode::freeform | callcode::solverform | (mutations.size() << 4)), uint8_t(n), uint8_t(r),
                uint8_t(k), spare};
        auto add = [&](const bytes &v, uint8_t fallback) {
            if (v.empty()) b.push_back(fallback);
            else b.insert(b.end(), v.begin(), v.end());
        };
        for (int v = 0; v < 2; ++v)
            for (int i = 0; i < n; ++i) add(node(v == 0, i), s.next(copynode));
        for (int i = 0; i < n; ++i) b.push_back(scale(i));
        const int values = n * (r + r + (spare & 1) + k);
        for (int i = 0; i < values; ++i) b.push_back(s.next(nancode));
        for (const bytes &m : mutations) b.insert(b.end(), m.begin(), m.end());
        return b;
    }
};

bytes freecall(int nrhs, int nlhs, std::vector<bytes> arrays)
{
    // Counts in the form that takes them as they are (c % 11, c % 8).
    bytes b{callcode::freeform, uint8_t(nrhs == 8 ? 8 : 143 + nrhs), uint8_t(nlhs == 5 ? 5 : 128 + nlhs)};
    for (const bytes &a : arrays) b.insert(b.end(), a.begin(), a.end());
    return b;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    std::vector<std::pair<std::string, bytes>> seeds;
    auto seed = [&](const std::string &name, const bytes &b) { seeds.emplace_back(name, b); };

    // The solver's gateway: sizes, a zero row (a zero pivot), coinciding
    // nodes, non-finite data, and each of its mutations.
    for (int n : {1, 3, 8})
        for (int r : {0, 1, 3})
            for (int k : {0, 1, 3}) {
                solvecall c;
                c.n = n, c.r = r, c.k = k, c.spare = uint8_t((n + r + k) % 4);
                seed("solve-n" + std::to_string(n) + "-r" + std::to_string(r) + "-k" + std::to_string(k), c.call());
            }
    {
        solvecall c;
        c.n = 5;
        c.scale = [](int row) { return row == 2 ? zeroscale : unitscale; };
        seed("solve-n5-zero-row", c.call());
        c.scale = [](int row) { return row == 2 ? tinyscale : unitscale; };
        seed("solve-n5-tiny-row", c.call());
        c.scale = [](int) { return unitscale; };
        c.node = [](bool x, int i) { return x && i == 3 ? bytes{copynode, 1} : bytes{}; };
        seed("solve-n5-null", c.call());
        c.node = [](bool x, int i) { return !x && i == 4 ? bytes{copynode, 0} : bytes{}; };
        seed("solve-n5-null-other", c.call());
        c.node = [](bool x, int i) { return x && i == 0 ? bytes{nancode} : bytes{}; };
        seed("solve-n5-nan-node", c.call());
        c.node = [](bool, int) { return bytes{}; };
        for (uint8_t op = 0; op < 7; ++op)
            seed("solve-n5-mutation" + std::to_string(op), c.call({bytes{op, uint8_t(op % 5), 2, 1, 0, 0, 0}}));
    }

    // Mode 0 over block sizes and widths, with and without pivoting.
    seed("m0-n0-1-r1", good0(0, 1, 1, on).call());
    seed("m0-n1-1-r1-nopivot", good0(1, 1, 1, off).call());
    seed("m0-n2-2-r2", good0(2, 2, 2, on).call());
    seed("m0-n3-2-r2-nopivot", good0(3, 2, 2, off).call());
    seed("m0-n2-3-r3", good0(2, 3, 3, on).call());
    seed("m0-n4-4-r2", good0(4, 4, 2, on).call());
    seed("m0-n6-6-r4", good0(6, 6, 4, on).call());
    seed("m0-n6-6-r4-nopivot", good0(6, 6, 4, off).call());
    seed("m0-n0-4-r2", good0(0, 4, 2, on).call());
    seed("m0-n3-0-r2", good0(3, 0, 2, on).call());
    seed("m0-n2-2-r0", good0(2, 2, 0, on).call());
    {
        wellformed w = good0(3, 3, 2, logicaltrue);
        w.spare = 0xff;  // extra entries, rows and columns everywhere
        w.style = asint32 | extrainput * 2;
        seed("m0-n3-3-r2-larger-arrays-int32", w.call());
    }
    for (uint8_t style : {withimag, asvector, nudged, assingle, asuint8}) {
        wellformed w = good0(2, 3, 2, uint8_t(style == nudged ? rounded : int32on));
        w.style = style;
        seed("m0-n2-3-r2-style" + std::to_string(style), w.call());
    }

    // Mode 0, small and zero pivots: a middle row scaled down or zeroed.
    for (uint8_t sc : {smallscale, tinyscale, zeroscale}) {
        wellformed w = good0(2, 4, 2, off);
        w.scale = [sc](bool G, int row) { return G && row == 4 ? sc : unitscale; };
        seed("m0-n2-4-r2-smallrow" + std::to_string(sc), w.call());
        w.pivot = on;
        seed("m0-n2-4-r2-smallrow" + std::to_string(sc) + "-pivot", w.call());
    }
    {
        wellformed w = good0(0, 3, 2, on);  // no leading phase: first pivot is zero
        w.scale = [](bool G, int row) { return G && row == 1 ? hugescale : unitscale; };
        seed("m0-n0-3-r2-hugerow", w.call());
    }

    // Mode 0, coinciding nodes: in the pivot column, in the first right
    // column of the set-up, nearly coinciding, and inside the leading block.
    {
        wellformed w = good0(2, 2, 2, on);
        w.node = [](bool x, int i) { return x && i == 2 ? bytes{copynode, 0} : bytes{}; };
        seed("m0-n2-2-r2-null-pivotcolumn", w.call());
        w.node = [](bool x, int i) { return x && i == 3 ? bytes{copynode, 4} : bytes{}; };
        seed("m0-n2-2-r2-null-setup", w.call());
        w.node = [](bool x, int i) { return x && i == 2 ? bytes{nearnode, 0} : bytes{}; };
        seed("m0-n2-2-r2-near", w.call());
        w.node = [](bool x, int i) { return x && i == 0 ? bytes{copynode, 0} : bytes{}; };
        seed("m0-n2-2-r2-coincide-top", w.call());
    }

    // Mode 0, non-finite and extreme data.
    {
        wellformed w = good0(2, 3, 2, on);
        w.value = [](bool G, int row, int col) { return G && row == 3 && col == 0 ? bytes{nancode} : bytes{}; };
        seed("m0-n2-3-r2-nan", w.call());
        w.value = [](bool G, int row, int) { return !G && row == 1 ? bytes{infcode + 4} : bytes{}; };
        seed("m0-n2-3-r2-inf", w.call());
        w.value = [](bool G, int row, int) { return G && row >= 2 ? bytes{hugecode + 6} : bytes{}; };
        seed("m0-n2-3-r2-huge", w.call());
        w.value = [](bool, int, int) { return bytes{}; };
        w.node = [](bool x, int i) { return x && i == 1 ? rawvalue(1e-300, 0) : bytes{tinycode + 2}; };
        seed("m0-n2-3-r2-tiny-nodes", w.call());
        w.node = [](bool x, int i) {
            return !x && i == 0 ? bytes{zerocode + 1} : x && i == 0 ? bytes{zerocode} : bytes{};
        };
        seed("m0-n2-3-r2-signed-zeros", w.call());
    }

    // Mode 1.
    seed("m1-n1-1-1-r1", good1(1, 1, 1, 1).call());
    seed("m1-n2-3-1-r2", good1(2, 3, 1, 2).call());
    seed("m1-n0-2-2-r1", good1(0, 2, 2, 1).call());
    seed("m1-n3-0-2-r2", good1(3, 0, 2, 2).call());
    seed("m1-n3-2-0-r3", good1(3, 2, 0, 3).call());
    seed("m1-n6-6-6-r4", good1(6, 6, 6, 4).call());
    seed("m1-n2-2-2-r0", good1(2, 2, 2, 0).call());
    {
        wellformed w = good1(2, 2, 3, 2);
        w.spare = 0xff;
        w.style = withimag | extrainput;
        seed("m1-n2-2-3-r2-larger-arrays", w.call());
        w.spare = 0;
        w.style = plain;
        w.node = [](bool x, int i) { return x && i == 2 ? bytes{copynode, 1} : bytes{}; };
        seed("m1-n2-2-3-r2-null-column", w.call());
        w.node = [](bool x, int i) { return x && i == 1 ? bytes{copynode, 3} : bytes{}; };
        seed("m1-n2-2-3-r2-null-row", w.call());
        w.node = [](bool x, int i) { return x && i == 0 ? bytes{copynode, 0} : bytes{}; };
        seed("m1-n2-2-3-r2-coincide-leading", w.call());
        w.node = [](bool, int) { return bytes{}; };
        w.value = [](bool G, int, int col) { return G && col == 1 ? bytes{nancode + 5} : bytes{}; };
        seed("m1-n2-2-3-r2-nan", w.call());
    }

    // Each mutation once, on a good call.
    {
        const wellformed w0 = good0(2, 2, 2, on), w1 = good1(2, 2, 2, 2);
        seed("mut-nlhs4", w0.mutatedcall({{setnlhs, 4}}));
        seed("mut-nrhs7", w0.mutatedcall({{setnrhs, 7}}));
        seed("mut-mode1-nrhs8", w1.mutatedcall({{setnrhs, 8}}));
        seed("mut-replace-G-cell", w0.mutatedcall({{replace, 5, cellarray, 0, 3, 2}}));
        seed("mut-replace-mode-vector", w1.mutatedcall({{replace, 0, complexdouble, 0, 1, 2, 0x88, 0x10}}));
        seed("mut-real-B", w0.mutatedcall({{makereal, 3}}));
        seed("mut-sparse-x", w1.mutatedcall({{makesparse, 3}}));
        seed("mut-sparse-pivot", w0.mutatedcall({{makesparse, 7}}));
        seed("mut-short-x", w0.mutatedcall({{shorten, 0, 0}}));
        seed("mut-short-B", w1.mutatedcall({{shorten, 3, 1}}));
        seed("mut-n1-nan", w0.mutatedcall({{badscalar, 1, 0}}));
        seed("mut-n3-huge", w1.mutatedcall({{badscalar, 4, 11}}));
        seed("mut-mode-empty", w0.mutatedcall({{badscalar, 0, 17}}));
        seed("mut-pivot-char", w0.mutatedcall({{badscalar, 3, 19}}));
        seed("mut-n2-minus1", w1.mutatedcall({{badscalar, 2, 3}}));
        seed("mut-swap-x-y", w0.mutatedcall({{swapinputs, 3, 4}}));
        seed("mut-alias-G-B", w0.mutatedcall({{alias, 6, 5}}));
        seed("mut-alias-y-x", w1.mutatedcall({{alias, 4, 3}}));
        seed("mut-class-G-single", w0.mutatedcall({{changeclass, 2, 0}}));
        seed("mut-drop-B-column", w1.mutatedcall({{dropBcol}}));
        seed("mut-grow-n2", w0.mutatedcall({{growsize, 1, 0}}));
        seed("mut-grow-n3-then-alias", w1.mutatedcall({{growsize, 2, 1}, {alias, 8, 1}}));
    }

    // Free-form calls.
    seed("free-none", freecall(0, 0, {}));
    seed("free-seven-inputs", freecall(7, 5, std::vector<bytes>(7, array(scalarkind, 0, 1, 1, {0}))));
    seed("free-cells", freecall(8, 5, std::vector<bytes>(8, array(cellarray, 0, 1, 1))));
    seed("free-huge-empty-generators",
         freecall(9, 5,
                  {array(scalarkind, 0, 1, 1, {0x88}), array(scalarkind, 0, 1, 1, {0x87}),
                   array(scalarkind, 0, 1, 1, {0x87}), array(emptycomplex, 4, 0, 0), array(emptycomplex, 4, 0, 0),
                   array(emptycomplex, 4, 0, dimspecial + 6), array(emptycomplex, 4, 0, dimspecial + 6),
                   array(scalarkind, 0, 1, 1, {0x88}), array(scalarkind, 0, 1, 1, {0x87})}));
    seed("free-ints-and-logicals",
         freecall(10, 5,
                  {array(intarray, 0x20, 1, 1, {0, 0}), array(logicalarray, 0, 1, 1, {1}),
                   array(intarray, 0x72, 1, 1, bytes(16, 0)), array(complexdouble, 0, 2, 1, {1, 2}),
                   array(singlearray, 2, 2, 1, bytes(16, 0x3f)), array(complexdouble, 0, 2, 2, {3, 4, 5, 6}),
                   array(complexdouble, 1, 2, 2, {7, 8, 9, 10}), array(chararray, 0, 1, 1, {'a', 0}),
                   array(structarray, 0, 1, 1), array(sameaskind, 0, 0, 0, {3})}));

    // Kernels and thread counts in turn, the thread counts changing first so
    // that consecutive seeds of one family get different ones.
    for (size_t i = 0; i < seeds.size(); ++i)
        seeds[i].second.push_back(pathbyte(int(i / nthreadcounts) % npathkernels, int(i % nthreadcounts)));

    std::string dir = argv[1];
    for (const auto &s : seeds) {
        const std::string path = dir + "/" + s.first;
        FILE *f = std::fopen(path.c_str(), "wb");
        if (f == nullptr || std::fwrite(s.second.data(), 1, s.second.size(), f) != s.second.size() ||
            std::fclose(f) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    std::printf("%zu seeds written to %s\n", seeds.size(), dir.c_str());
    return 0;
}
