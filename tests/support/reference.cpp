/*
 * reference.cpp -- the table of reference cases, its generator and the file
 * of their results (see reference.h).
 */
#include "support/reference.h"

#include "kernels/kernelnames.h"
#include "support/scratch.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace reference {

/* ---- generator ------------------------------------------------------- */

uint64_t stream::bits()
{
    // SplitMix64 step: the state advances by an odd constant and so passes through all 2^64 values
    // before repeating; the word returned is a mix of it. Unsigned arithmetic wraps, so the
    // sequence is the same on each platform, and a change here changes all generated inputs.
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The top 53 bits fit a double exactly; times 2^-52 they lie in [0, 2), and less 1 in [-1, 1),
// with no rounding. The word 2^63, for example, gives 2^52 * 2^-52 - 1 = 0.
double stream::uniform() { return static_cast<double>(bits() >> 11) * 0x1p-52 - 1.0; }

cplx stream::point()
{
    // Two statements fix the order of the draws: the real part takes the first word, the imaginary
    // part the second.
    const double re = uniform();
    const double im = uniform();
    return {re, im};
}

// A value in [0, n). n must be positive: 0 would divide by zero, which is why callers test for
// empty blocks first.
int stream::below(int n) { return static_cast<int>(bits() % static_cast<uint64_t>(n)); }

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Row nodes left of the imaginary axis, column nodes right of it, at least
// 1/2 apart: no denominator vanishes unless a case makes it.
cplx rownode(stream &s)
{
    // Real part in [-1.25, -0.25); colnode's is in [0.25, 1.25), and the gap of 1/2 lies between
    // the two.
    const double re = 0.5 * s.uniform() - 0.75;
    const double im = s.uniform();
    return {re, im};
}

cplx colnode(stream &s)
{
    const double re = 0.5 * s.uniform() + 0.75;
    const double im = s.uniform();
    return {re, im};
}

// The entries of x, y, G and B that a call reads.
struct need {
    // Counts from the front; x is also the number of rows needed of G, y that of B.
    int x, y;
};

// Mode 0 has rows top n1, middle n2, bottom n2 and columns left n1, centre n2, right n1, so n1 =
// 3, n2 = 4 needs 11 of x and 10 of y; n3 plays no part there.
need needed(const shape &c)
{
    if (c.mode == 0) return {c.n1 + 2 * c.n2, 2 * c.n1 + c.n2};
    return {c.n1 + c.n2, c.n1 + c.n3};
}

// Column-major and unchecked: i and k must lie inside the block, and rows must be set before the
// first use.
cplx &at(block &b, int i, int k) { return b.v[static_cast<size_t>(i) + static_cast<size_t>(k) * b.rows]; }

}  // namespace

// Draws x, y, G and B in that order from one stream, then edits them without drawing again. Two
// shapes that differ only in scale, change or place therefore start from the same values.
void inputs(const shape &c, block in[4])
{
    stream s{c.seed};
    const need n = needed(c);
    block &x = in[0], &y = in[1], &G = in[2], &B = in[3];
    // The empty third member clears old values, so the push_back loops below start at element 0.
    // Padding rows of x go with G, those of y with B, and they get random values too.
    x = {n.x + c.padG, 1, {}};
    y = {n.y + c.padB, 1, {}};
    G = {n.x + c.padG, c.r, {}};
    B = {n.y + c.padB, c.rB, {}};
    for (int i = 0; i < x.rows; ++i) x.v.push_back(rownode(s));
    for (int j = 0; j < y.rows; ++j) y.v.push_back(colnode(s));
    for (int i = 0; i < G.rows * G.cols; ++i) G.v.push_back(s.point());
    for (int j = 0; j < B.rows * B.cols; ++j) B.v.push_back(s.point());

    // Top rows keep their size while middle rows grow by midscale, so above 1 the middle
    // candidates tend to win the pivot search in the left columns.
    if (c.mode == 0)
        for (int i = c.n1; i < c.n1 + c.n2; ++i)
            for (int k = 0; k < c.r; ++k) at(G, i, k) *= c.midscale;
    if (c.mode == 1) {
        // Small leading rows keep the n1 updates of the trailing rows from
        // growing without bound on the larger cases.
        for (int i = 0; i < c.n1; ++i) {
            // 0.25 is a power of two, so only exponents change. Products of two leading rows
            // shrink by 16, those of a leading with a trailing row by 4.
            for (int k = 0; k < c.r; ++k) at(G, i, k) *= 0.25;
            for (int k = 0; k < c.rB; ++k) at(B, i, k) *= 0.25;
        }
    }

    // Row number at counted after the first n1: a middle row in mode 0, a trailing row in mode 1.
    // The table has to keep it, and row + 1 for signedzeros, inside the arrays.
    const int row = c.n1 + c.at;
    switch (c.change) {
    case twist::none: break;
    case twist::tinyrow:
        // Scaling by a power of two keeps each digit of the row, so its entries become tiny but
        // not zero.
        for (int k = 0; k < c.r; ++k) at(G, row, k) *= 0x1p-100;
        break;
    case twist::zerorow:
        for (int k = 0; k < c.r; ++k) at(G, row, k) = 0.0;
        break;
    // Equal nodes make x - y exactly zero. Here a middle row meets the first right column: with n1
    // = 3, n2 = 2, at = 1, x[4] = y[5].
    case twist::setupnodes: x.v[row] = y.v[c.n1 + c.n2]; break;
    // The row meets column 0, the first column to be eliminated.
    case twist::pcolnodes: x.v[row] = y.v[0]; break;
    case twist::prownodes:
        // In mode 0 the middle row meets the second right column, so n1 must be at least 2. In
        // mode 1 a leading row meets the first trailing column: n1 = 3, at = 2 gives x[2] = y[3].
        if (c.mode == 0) x.v[row] = y.v[c.n1 + c.n2 + 1];
        else x.v[c.at] = y.v[c.n1];
        break;
    // Bottom row 0 carries its zeros and its unit up to centre column n1, so n1 + 1 is the first
    // centre column where its entry needs a denominator. That takes n2 of at least 2; at is not
    // used.
    case twist::bottomnodes: x.v[c.n1 + c.n2] = y.v[c.n1 + 1]; break;
    case twist::nonfinite:
        // One bad part in each array, the other part kept. For m1-nonfinite (n1 = 4, n2 = 6, n3 =
        // 5, at = 1) these are G(5,0), B(7,2), x[9] and y[1], counted from 0. Needs r and rB of at
        // least 1.
        at(G, row, 0) = {nan, at(G, row, 0).imag()};
        at(B, y.rows - 1 - c.at, c.rB - 1) = {at(B, y.rows - 1 - c.at, c.rB - 1).real(), -inf};
        x.v[x.rows - 1] = {inf, x.v[x.rows - 1].imag()};
        y.v[c.at] = {y.v[c.at].real(), nan};
        break;
    case twist::signedzeros:
        // Zeros of both signs compare equal with == but differ in their bits, and samebits tells
        // them apart. The rows hit are a leading one and a later one of G, and one of B.
        for (int k = 0; k < c.r; ++k) {
            at(G, c.at, k) = {-0.0, 0.0};
            at(G, row + 1, k) = {0.0, -0.0};
            at(B, c.at + 1, k) = {-0.0, -0.0};
        }
        // Where an even row meets column 1, 4, 7 and so on, the imaginary part of x - y is -0.0 -
        // 0.0 = -0.0, while y - x would give +0.0.
        for (int i = 0; i < x.rows; i += 2) x.v[i] = {x.v[i].real(), -0.0};
        for (int j = 1; j < y.rows; j += 3) y.v[j] = {y.v[j].real(), 0.0};
        break;
    }
}

// Built on the first call and then shared. Each case has a seed of its own, so adding or removing
// one leaves the inputs of the others alone. Names must hold no blanks, since read() takes the
// name as one word.
const std::vector<shape> &table()
{
    using t = twist;
    // name, mode, n1, n2, n3, r, rB, padG, padB, pivot, seed, midscale, twist, at
    static const std::vector<shape> cases = {
        // Mode 1: empty blocks, r = 0..8, rB > r, padded arrays, larger sizes.
        {"m1-1-1-1", 1, 1, 1, 1, 1, 1, 0, 0, 0, 101, 1, t::none, 0},
        {"m1-n1zero", 1, 0, 3, 2, 2, 2, 0, 0, 0, 102, 1, t::none, 0},
        {"m1-n2zero", 1, 4, 0, 3, 3, 3, 0, 0, 0, 103, 1, t::none, 0},
        {"m1-n3zero", 1, 4, 3, 0, 3, 3, 0, 0, 0, 104, 1, t::none, 0},
        {"m1-n2n3zero", 1, 5, 0, 0, 2, 2, 0, 0, 0, 105, 1, t::none, 0},
        {"m1-allzero", 1, 0, 0, 0, 1, 1, 0, 0, 0, 106, 1, t::none, 0},
        {"m1-r0", 1, 3, 4, 2, 0, 0, 0, 0, 0, 107, 1, t::none, 0},
        {"m1-r0-rB2", 1, 3, 4, 2, 0, 2, 1, 0, 0, 108, 1, t::none, 0},
        {"m1-r1", 1, 2, 3, 5, 1, 1, 0, 0, 0, 109, 1, t::none, 0},
        {"m1-r2-rB4", 1, 3, 5, 4, 2, 4, 0, 0, 0, 110, 1, t::none, 0},
        {"m1-r3", 1, 5, 7, 6, 3, 3, 0, 0, 0, 111, 1, t::none, 0},
        {"m1-r4-rB6-padded", 1, 6, 9, 8, 4, 6, 3, 5, 0, 112, 1, t::none, 0},
        {"m1-r5", 1, 7, 11, 13, 5, 5, 0, 0, 0, 113, 1, t::none, 0},
        {"m1-r6", 1, 8, 16, 15, 6, 6, 0, 1, 0, 114, 1, t::none, 0},
        {"m1-r7-rB9", 1, 9, 17, 16, 7, 9, 2, 0, 0, 115, 1, t::none, 0},
        {"m1-r8", 1, 13, 15, 17, 8, 8, 0, 0, 0, 116, 1, t::none, 0},
        {"m1-r8-rB8-padded", 1, 10, 12, 14, 8, 8, 7, 9, 0, 117, 1, t::none, 0},
        {"m1-pivotarg-ignored", 1, 4, 5, 6, 3, 3, 0, 0, 1, 118, 1, t::none, 0},
        {"m1-60-64-61", 1, 60, 64, 61, 4, 5, 2, 3, 0, 119, 1, t::none, 0},
        {"m1-100-67-130", 1, 100, 67, 130, 3, 3, 0, 0, 0, 120, 1, t::none, 0},
        {"m1-150-97-103", 1, 150, 97, 103, 2, 2, 1, 0, 0, 121, 1, t::none, 0},
        {"m1-17-200-190", 1, 17, 200, 190, 5, 7, 0, 0, 0, 122, 1, t::none, 0},
        {"m1-nonfinite", 1, 4, 6, 5, 3, 3, 0, 0, 0, 123, 1, t::nonfinite, 1},
        {"m1-signedzeros", 1, 4, 5, 6, 2, 3, 0, 0, 0, 124, 1, t::signedzeros, 1},
        {"m1-nodes-pivotcolumn", 1, 3, 4, 2, 2, 2, 0, 0, 0, 125, 1, t::pcolnodes, 1},
        {"m1-nodes-pivotrow", 1, 3, 2, 4, 2, 2, 0, 0, 0, 126, 1, t::prownodes, 2},
        {"m1-nodes-r0", 1, 2, 2, 2, 0, 1, 0, 0, 0, 127, 1, t::pcolnodes, 0},

        // Mode 0: empty blocks.
        {"m0-empty", 0, 0, 0, 0, 2, 2, 0, 0, 1, 201, 1, t::none, 0},
        {"m0-1-1-nopivot", 0, 1, 1, 0, 1, 1, 0, 0, 0, 202, 1, t::none, 0},
        {"m0-1-1-pivot", 0, 1, 1, 0, 2, 2, 0, 0, 1, 203, 4, t::none, 0},
        {"m0-n1zero-nopivot-zeropivot", 0, 0, 5, 0, 2, 2, 0, 0, 0, 204, 1, t::none, 0},
        {"m0-n1zero-pivot", 0, 0, 5, 0, 2, 3, 0, 0, 1, 205, 1, t::none, 0},
        {"m0-n1zero-pivot-9", 0, 0, 9, 0, 3, 3, 1, 2, 1, 206, 1, t::none, 0},
        {"m0-n2zero-nopivot", 0, 5, 0, 0, 2, 2, 0, 0, 0, 207, 1, t::none, 0},
        {"m0-n2zero-pivot", 0, 6, 0, 0, 3, 4, 1, 1, 1, 208, 1, t::none, 0},
        // r = 0..8, rB > r, without and with interchanges.
        {"m0-r0-nopivot", 0, 3, 4, 0, 0, 0, 0, 0, 0, 209, 1, t::none, 0},
        {"m0-r0-rB2-pivot", 0, 3, 4, 0, 0, 2, 0, 0, 1, 210, 1, t::none, 0},
        {"m0-r1-nopivot", 0, 2, 3, 0, 1, 1, 0, 0, 0, 211, 1, t::none, 0},
        {"m0-r1-pivot", 0, 3, 2, 0, 1, 2, 0, 0, 1, 212, 4, t::none, 0},
        {"m0-r2-nopivot", 0, 4, 5, 0, 2, 2, 0, 0, 0, 213, 1, t::none, 0},
        {"m0-r2-pivot", 0, 5, 4, 0, 2, 5, 2, 0, 1, 214, 4, t::none, 0},
        {"m0-r3-nopivot", 0, 5, 7, 0, 3, 3, 0, 3, 0, 215, 1, t::none, 0},
        {"m0-r3-pivot", 0, 7, 3, 0, 3, 3, 0, 0, 1, 216, 8, t::none, 0},
        {"m0-r4-pivot", 0, 8, 8, 0, 4, 4, 0, 0, 1, 217, 4, t::none, 0},
        {"m0-r4-pivot-mild", 0, 9, 6, 0, 4, 6, 1, 1, 1, 218, 1.5, t::none, 0},
        {"m0-r5-pivot", 0, 11, 9, 0, 5, 5, 0, 0, 1, 219, 16, t::none, 0},
        {"m0-r5-nopivot", 0, 6, 11, 0, 5, 7, 0, 0, 0, 220, 1, t::none, 0},
        {"m0-r6-pivot", 0, 12, 13, 0, 6, 6, 3, 0, 1, 221, 2, t::none, 0},
        {"m0-r7-pivot", 0, 15, 16, 0, 7, 8, 0, 0, 1, 222, 4, t::none, 0},
        {"m0-r8-pivot", 0, 16, 17, 0, 8, 8, 0, 2, 1, 223, 3, t::none, 0},
        {"m0-r8-nopivot", 0, 13, 14, 0, 8, 9, 0, 0, 0, 224, 1, t::none, 0},
        {"m0-r2-pivot-wide", 0, 17, 5, 0, 2, 3, 0, 0, 1, 225, 8, t::none, 0},
        {"m0-r3-pivot-tall", 0, 4, 17, 0, 3, 3, 0, 0, 1, 226, 2, t::none, 0},
        {"m0-r2-padded", 0, 7, 6, 0, 2, 2, 5, 9, 1, 227, 4, t::none, 0},
        {"m0-r4-padded-nopivot", 0, 6, 7, 0, 4, 6, 4, 4, 0, 228, 1, t::none, 0},
        // Larger sizes: vector widths and thread splits.
        {"m0-60-61-pivot", 0, 60, 61, 0, 3, 3, 0, 0, 1, 229, 4, t::none, 0},
        {"m0-97-64-pivot", 0, 97, 64, 0, 2, 4, 1, 3, 1, 230, 2, t::none, 0},
        {"m0-64-100-pivot", 0, 64, 100, 0, 4, 4, 0, 0, 1, 231, 1.25, t::none, 0},
        {"m0-61-60-nopivot", 0, 61, 60, 0, 2, 2, 0, 0, 0, 232, 1, t::none, 0},
        {"m0-128-72-pivot", 0, 128, 72, 0, 1, 2, 0, 0, 1, 233, 8, t::none, 0},
        {"m0-33-190-pivot", 0, 33, 190, 0, 5, 5, 0, 1, 1, 234, 1, t::none, 0},
        // Small-pivot stops, zero first pivots.
        {"m0-tinyrow-nopivot-stop", 0, 3, 4, 0, 3, 3, 0, 0, 0, 235, 1, t::tinyrow, 2},
        {"m0-tinyrow-pivot-stop", 0, 3, 4, 0, 3, 3, 0, 0, 1, 236, 4, t::tinyrow, 2},
        {"m0-tinyrow-pivot-stop-late", 0, 6, 9, 0, 4, 5, 1, 0, 1, 237, 4, t::tinyrow, 7},
        {"m0-tinyrow-first-nopivot", 0, 3, 4, 0, 2, 2, 0, 0, 0, 238, 1, t::tinyrow, 0},
        {"m0-tinyrow-nopivot-stop-17", 0, 9, 17, 0, 3, 3, 0, 0, 0, 239, 1, t::tinyrow, 11},
        {"m0-zerorow-first-nopivot", 0, 3, 4, 0, 2, 2, 0, 0, 0, 240, 1, t::zerorow, 0},
        {"m0-zerorow-pivot", 0, 3, 4, 0, 2, 2, 0, 0, 1, 241, 1, t::zerorow, 1},
        {"m0-zerorow-n1zero-pivot", 0, 0, 4, 0, 2, 2, 0, 0, 1, 242, 1, t::zerorow, 0},
        // Null denominator, met at different places.
        {"m0-nodes-setup", 0, 3, 2, 0, 2, 2, 0, 0, 1, 243, 1, t::setupnodes, 1},
        {"m0-nodes-pivotcolumn", 0, 3, 2, 0, 2, 2, 0, 0, 0, 244, 1, t::pcolnodes, 0},
        {"m0-nodes-pivotrow", 0, 3, 3, 0, 2, 2, 0, 0, 0, 245, 1, t::prownodes, 1},
        {"m0-nodes-pivotrow-pivot", 0, 3, 3, 0, 2, 2, 0, 0, 1, 246, 4, t::prownodes, 2},
        {"m0-nodes-bottom", 0, 2, 3, 0, 2, 2, 0, 0, 0, 247, 1, t::bottomnodes, 0},
        {"m0-nodes-bottom-pivot", 0, 2, 5, 0, 3, 3, 0, 0, 1, 248, 2, t::bottomnodes, 0},
        {"m0-nodes-r0", 0, 2, 2, 0, 0, 0, 0, 0, 0, 249, 1, t::pcolnodes, 1},
        // NaN, Inf and signed zeros in the data.
        {"m0-nonfinite-nopivot", 0, 3, 4, 0, 2, 2, 0, 0, 0, 250, 1, t::nonfinite, 1},
        {"m0-nonfinite-pivot", 0, 4, 5, 0, 3, 3, 0, 0, 1, 251, 4, t::nonfinite, 2},
        {"m0-signedzeros-nopivot", 0, 3, 4, 0, 2, 2, 0, 0, 0, 252, 1, t::signedzeros, 1},
        {"m0-signedzeros-pivot", 0, 4, 3, 0, 3, 4, 0, 0, 1, 253, 4, t::signedzeros, 0},
    };
    return cases;
}

entry callof(const shape &s)
{
    entry e;
    e.name = s.name;
    e.mode = s.mode;
    e.n1 = s.n1;
    e.n2 = s.n2;
    e.pivot = s.pivot;
    e.n3 = s.n3;
    // Scale, change and place are used up here: the entry keeps only the finished arrays, and
    // padding shows just as extra rows.
    inputs(s, e.in);
    return e;
}

// The seed alone fixes the whole entry. All choices come from one stream in program order, so a
// draw added or moved changes what every later one gives for the same seed.
entry randomentry(uint64_t seed)
{
    stream s{seed * 0x2545f4914f6cdd1dULL + 1};
    // Block sizes: around multiples of 2, 4 and 8 and of 2, 3 and 7 threads,
    // now and then a larger one.
    static const int sizes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 14, 15, 16, 17, 20, 21, 23, 24, 25, 31, 32, 33};
    const int nsizes = static_cast<int>(sizeof sizes / sizeof sizes[0]);
    // One time in twelve a size from 40 to 129, otherwise one from the list, 0 included.
    auto size = [&] { return s.below(12) == 0 ? 40 + s.below(90) : sizes[s.below(nsizes)]; };

    shape c{};
    c.mode = s.below(3) == 0 ? 1 : 0;
    c.n1 = size();
    c.n2 = size();
    c.n3 = c.mode == 1 ? size() : 0;
    c.r = s.below(9);
    // rB is never below r: equal to it two times in three, otherwise 1 to 3 more.
    c.rB = c.r + (s.below(3) == 0 ? 1 + s.below(3) : 0);
    c.padG = s.below(3) == 0 ? 1 + s.below(5) : 0;
    c.padB = s.below(3) == 0 ? 1 + s.below(5) : 0;
    // Mode 1 gets 0 without a draw; mode 0 asks for interchanges three times in four.
    c.pivot = c.mode == 0 && s.below(4) != 0 ? 1 : 0;
    static const double midscales[] = {1, 1, 2, 4, 16};
    c.midscale = midscales[s.below(5)];
    // The array values come from a second stream seeded here, so inputs() takes nothing from s.
    c.seed = s.bits();
    c.change = twist::none;
    c.at = 0;
    // Without middle rows there is no row to shrink, and below(0) would divide by zero.
    if (c.mode == 0 && c.n2 > 0 && s.below(4) == 0) {
        c.change = twist::tinyrow;
        c.at = s.below(c.n2);
    }

    entry e;
    e.name = "random-" + std::to_string(seed);
    e.mode = c.mode;
    e.n1 = c.n1;
    e.n2 = c.n2;
    e.n3 = c.n3;
    // Any integer but 0 asks for interchanges.
    e.pivot = c.pivot == 0 ? 0 : (s.below(4) == 0 ? -3 : 1);
    inputs(c, e.in);

    block &x = e.in[0], &y = e.in[1], &G = e.in[2], &B = e.in[3];
    // One case in five gets a row node equal to a column node. The place may be padding or an
    // entry that is carried, so such a case need not end in a null denominator.
    if (s.below(5) == 0 && x.rows > 0 && y.rows > 0) x.v[s.below(x.rows)] = y.v[s.below(y.rows)];
    if (s.below(6) == 0) {
        block *blocks[4] = {&x, &y, &G, &B};
        // One to three values are spoilt, perhaps the same one twice. An empty block, such as G
        // with r = 0, uses up its turn.
        for (int n = 1 + s.below(3); n > 0; --n) {
            block &b = *blocks[s.below(4)];
            if (b.v.empty()) continue;
            cplx &v = b.v[s.below(static_cast<int>(b.v.size()))];
            // NaN half of the time, +Inf and -Inf a quarter each; the other part of the value is
            // kept.
            const double bad = s.below(2) == 0 ? nan : (s.below(2) == 0 ? inf : -inf);
            v = s.below(2) == 0 ? cplx(bad, v.imag()) : cplx(v.real(), bad);
        }
    }
    // Done last, so a NaN or Inf put into this row of G above is overwritten by zeros whose signs
    // vary from column to column.
    if (s.below(8) == 0 && G.rows > 0) {
        const int i = s.below(G.rows);
        for (int k = 0; k < G.cols; ++k) at(G, i, k) = s.below(2) == 0 ? cplx(-0.0, 0.0) : cplx(0.0, -0.0);
    }
    return e;
}

/* ---- host calls ------------------------------------------------------ */

mexhost::array toarray(const block &b) { return mexhost::complexmatrix(b.rows, b.cols, b.v); }

block fromarray(const mxArray *a) { return {mexhost::rows(a), mexhost::cols(a), mexhost::values(a)}; }

// The gateway's argument order: mode, n1, n2, x, y, G, B, pivot, n3. The arrays thus sit at
// positions 3 to 6, which replay() relies on. The result owns the arrays and must outlive pointers
// taken from it.
std::vector<mexhost::array> callinputs(const entry &e)
{
    std::vector<mexhost::array> in;
    in.push_back(mexhost::realscalar(e.mode));
    in.push_back(mexhost::realscalar(e.n1));
    in.push_back(mexhost::realscalar(e.n2));
    for (const block &b : e.in) in.push_back(toarray(b));
    in.push_back(mexhost::realscalar(e.pivot));
    in.push_back(mexhost::realscalar(e.n3));
    return in;
}

void takeresult(entry &e, const mexhost::callresult &r)
{
    // Old results are cleared before anything is read. replay() passes a copy of the expected
    // entry, and after a failed call its outputs would otherwise pass for the ones just computed.
    e.error = r.ok() ? "" : r.error;
    e.identifier = r.ok() ? "" : r.identifier;
    e.flag = 0.0;
    for (block &b : e.out) b = block{};
    if (!r.ok() || r.outputs.size() != 5) return;
    for (int k = 0; k < 4; ++k) e.out[k] = fromarray(r.outputs[k].get());
    e.flag = mxGetPr(r.outputs[4].get())[0];
}

// Runs the call again under the environment as it stands. The entry returned keeps e's name and
// inputs but has new results; trouble holds the first fault in the behaviour of the call, apart
// from whether the bits agree.
replayed replay(mexhost::gateway fn, const entry &e)
{
    std::vector<mexhost::array> in = callinputs(e);
    // Raw pointers into in, which stays alive past the call because its arrays are compared with
    // e.in afterwards.
    std::vector<const mxArray *> p;
    for (const mexhost::array &a : in) p.push_back(a.get());
    const mexhost::callresult r = mexhost::call(fn, 5, p);

    replayed out{e, ""};
    takeresult(out.got, r);
    // Keeps the first message only. An empty one changes nothing, so the results of the scratch
    // checks can be handed over untested.
    auto fault = [&](const std::string &what) {
        if (out.trouble.empty()) out.trouble = what;
    };
    static const char *const names[4] = {"x", "y", "G", "B"};
    for (int k = 0; k < 4; ++k)
        if (!difference(names[k], e.in[k], fromarray(in[3 + k].get())).empty())
            fault(std::string("input ") + names[k] + " was written");
    if (r.leftarrays != 0) fault(std::to_string(r.leftarrays) + " arrays left neither returned nor destroyed");
    if (r.ok()) {
        // Tests stop at the first mismatch, and flag stays null unless all four arrays passed, so
        // it is looked at only when five outputs exist.
        bool shaped = r.outputs.size() == 5;
        for (int k = 0; shaped && k < 4; ++k) {
            const mxArray *a = r.outputs[k].get();
            shaped = a != nullptr && mxGetClassID(a) == mxDOUBLE_CLASS && mxIsComplex(a) &&
                     mexhost::rows(a) == e.in[k].rows && mexhost::cols(a) == e.in[k].cols;
        }
        const mxArray *flag = shaped ? r.outputs[4].get() : nullptr;
        if (flag == nullptr || mxGetClassID(flag) != mxDOUBLE_CLASS || mxIsComplex(flag) || mexhost::rows(flag) != 1 ||
            mexhost::cols(flag) != 1)
            fault("the outputs are not four arrays shaped like the inputs and a 1x1 real flag");
    }
    // Widened before adding, so the sum can't overflow int. n1 = 3, n2 = 4 gives 7 in mode 0; mode
    // 1 adds n3.
    const int64_t length = e.mode == 0 ? int64_t(e.n1) + e.n2 : int64_t(e.n1) + e.n2 + e.n3;
    // A null denominator is held to the same scratch check as a normal end; other errors only to
    // the bound.
    if (r.ok() || r.error == "Null denominator") fault(scratch::trouble(r, length));
    else fault(scratch::boundtrouble(r, length));
    return out;
}

/* ---- comparison ------------------------------------------------------ */

uint64_t bitsof(double v)
{
    // Copying the bytes is the defined way to see a double's bits, and it keeps the sign of zero
    // and the payload of a NaN.
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Any NaN matches any other, since its sign and payload can depend on operand order and
// instruction. Everything else must agree in each bit, so 0.0 and -0.0 differ.
bool samebits(double a, double b) { return (std::isnan(a) && std::isnan(b)) || bitsof(a) == bitsof(b); }

namespace {

// The order is that of the in and out arrays of an entry; the file's lines and blockindex() depend
// on it.
const char *const names[4] = {"x", "y", "G", "B"};

std::string hex(double v)
{
    char s[20];
    std::snprintf(s, sizeof s, "%016" PRIx64, bitsof(v));
    return s;
}

}  // namespace

// Returns the first mismatch in column order, or an empty string if there is none.
std::string difference(const char *name, const block &want, const block &got)
{
    // The number of values is compared too, as the loop below indexes both vectors by want's.
    if (want.rows != got.rows || want.cols != got.cols || want.v.size() != got.v.size())
        return std::string(name) + " is " + std::to_string(got.rows) + "x" + std::to_string(got.cols) + ", expected " +
               std::to_string(want.rows) + "x" + std::to_string(want.cols);
    for (size_t i = 0; i < want.v.size(); ++i)
        for (int part = 0; part < 2; ++part) {
            const double w = part == 0 ? want.v[i].real() : want.v[i].imag();
            const double g = part == 0 ? got.v[i].real() : got.v[i].imag();
            if (!samebits(w, g)) {
                // Element i counts down the columns, and the message counts from 1: with 4 rows, i
                // = 6 is row 2, column 1, shown as (3,2).
                const int row = static_cast<int>(i % static_cast<size_t>(want.rows));
                const int col = static_cast<int>(i / static_cast<size_t>(want.rows));
                return std::string(name) + "(" + std::to_string(row + 1) + "," + std::to_string(col + 1) + ") " +
                       (part == 0 ? "real" : "imaginary") + " part is " + hex(g) + ", expected " + hex(w);
            }
        }
    return "";
}

std::string difference(const entry &want, const entry &got)
{
    if (want.error != got.error) return "message \"" + got.error + "\", expected \"" + want.error + "\"";
    if (want.identifier != got.identifier)
        return "identifier \"" + got.identifier + "\", expected \"" + want.identifier + "\"";
    // Both calls failed in the same way; an error leaves no outputs to compare.
    if (!want.error.empty()) return "";
    if (!samebits(want.flag, got.flag)) return "flag is " + hex(got.flag) + ", expected " + hex(want.flag);
    for (int k = 0; k < 4; ++k) {
        std::string d = difference(names[k], want.out[k], got.out[k]);
        if (!d.empty()) return d;
    }
    return "";
}

/* ---- the file -------------------------------------------------------- */

namespace {

// One line per array: direction, name, sizes, then real and imaginary bits by columns. An empty
// block ends after its sizes.
void writeblock(std::FILE *f, const char *io, const char *name, const block &b)
{
    std::fprintf(f, "%s %s %d %d", io, name, b.rows, b.cols);
    for (const cplx &v : b.v) std::fprintf(f, " %016" PRIx64 " %016" PRIx64, bitsof(v.real()), bitsof(v.imag()));
    std::fputc('\n', f);
}

double fromhex(const std::string &s)
{
    if (s.size() != 16) throw std::runtime_error("not 16 hex digits: " + s);
    char *end = nullptr;
    const unsigned long long b = std::strtoull(s.c_str(), &end, 16);
    // strtoull stops at the first character it can't use, so an end short of 16 means a bad digit.
    // Sixteen digits fit 64 bits exactly; 3ff0000000000000 reads as 1.0.
    if (end != s.c_str() + 16) throw std::runtime_error("not 16 hex digits: " + s);
    double v;
    const uint64_t u = b;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

block readblock(std::istringstream &line, const std::string &what)
{
    block b;
    // Negative sizes are refused here because the conversion to size_t below would turn them into
    // huge counts.
    if (!(line >> b.rows >> b.cols) || b.rows < 0 || b.cols < 0) throw std::runtime_error("bad size in " + what);
    const size_t n = static_cast<size_t>(b.rows) * static_cast<size_t>(b.cols);
    std::string re, im;
    for (size_t i = 0; i < n; ++i) {
        if (!(line >> re >> im)) throw std::runtime_error("too few values in " + what);
        b.v.emplace_back(fromhex(re), fromhex(im));
    }
    // All n pairs are read, so one more word means that the sizes and the data disagree.
    if (line >> re) throw std::runtime_error("too many values in " + what);
    return b;
}

int blockindex(const std::string &name)
{
    for (int k = 0; k < 4; ++k)
        if (name == names[k]) return k;
    // Throwing keeps the index that read() uses within 0 to 3.
    throw std::runtime_error("unknown array " + name);
}

}  // namespace

// Replaces the file. Each header line must start with # or be empty, as read() skips only those,
// and the layout of each case must stay in step with the keys read() knows.
void write(const std::string &path, const std::vector<entry> &entries, const std::string &header)
{
    std::FILE *f = std::fopen(path.c_str(), "w");
    if (f == nullptr) throw std::runtime_error("cannot write " + path);
    std::fputs(header.c_str(), f);
    for (const entry &e : entries) {
        std::fprintf(f, "case %s\n", e.name.c_str());
        std::fprintf(f, "call %d %d %d %d %d\n", e.mode, e.n1, e.n2, e.pivot, e.n3);
        for (int k = 0; k < 4; ++k) writeblock(f, "in", names[k], e.in[k]);
        // A dash stands for no error, and read() turns it back into an empty string. Flag and
        // outputs are written only in that case, the identifier only in the other.
        std::fprintf(f, "error %s\n", e.error.empty() ? "-" : e.error.c_str());
        if (!e.error.empty()) std::fprintf(f, "identifier %s\n", e.identifier.empty() ? "-" : e.identifier.c_str());
        if (e.error.empty()) {
            std::fprintf(f, "flag %016" PRIx64 "\n", bitsof(e.flag));
            for (int k = 0; k < 4; ++k) writeblock(f, "out", names[k], e.out[k]);
        }
        std::fputs("end\n", f);
    }
    // fclose writes what is still buffered, so a disk that fills up at the end is noticed here.
    if (std::fclose(f) != 0) throw std::runtime_error("cannot write " + path);
}

// Goes line by line, with open telling whether a case has begun. Lines outside a case, nested
// cases and unknown keys throw, with path and line number in the message.
std::vector<entry> read(const std::string &path)
{
    std::ifstream f(path);
    if (!f) throw std::runtime_error("cannot read " + path);
    std::vector<entry> entries;
    entry e;
    bool open = false;
    std::string text;
    int lineno = 0;
    while (std::getline(f, text)) {
        ++lineno;
        if (text.empty() || text[0] == '#') continue;
        const std::string where = path + ":" + std::to_string(lineno);
        std::istringstream line(text);
        std::string key;
        line >> key;
        if (key == "case") {
            if (open) throw std::runtime_error(where + ": case inside a case");
            // A fresh entry, so nothing of the previous case stays behind and e is usable again
            // after the move at its end.
            e = entry{};
            line >> e.name;
            open = true;
        } else if (!open) {
            throw std::runtime_error(where + ": " + key + " outside a case");
        } else if (key == "call") {
            if (!(line >> e.mode >> e.n1 >> e.n2 >> e.pivot >> e.n3)) throw std::runtime_error(where + ": bad call");
        } else if (key == "in" || key == "out") {
            std::string name;
            line >> name;
            block b = readblock(line, where);
            (key == "in" ? e.in : e.out)[blockindex(name)] = std::move(b);
        } else if (key == "error") {
            // Takes the rest of the line after the blanks, because messages contain spaces.
            std::getline(line >> std::ws, e.error);
            if (e.error == "-") e.error.clear();
        } else if (key == "identifier") {
            line >> e.identifier;
            if (e.identifier == "-") e.identifier.clear();
        } else if (key == "flag") {
            std::string h;
            line >> h;
            e.flag = fromhex(h);
        } else if (key == "end") {
            entries.push_back(std::move(e));
            open = false;
        } else {
            throw std::runtime_error(where + ": unknown line " + key);
        }
    }
    // Catches a file cut off in the middle of a case.
    if (open) throw std::runtime_error(path + ": the last case has no end");
    return entries;
}

/* ---- the environment ------------------------------------------------- */

namespace {

// The settings a call reads, and the test-only mask of CPU features.
const char *const variables[3] = {"SELVANE_KERNEL", "SELVANE_NUM_THREADS", "SELVANE_CPU_WITHOUT"};

void assign(const char *name, const char *value)
{
    // Null removes the variable, which getenv reports differently from one set to an empty string.
    if (value == nullptr) unsetenv(name);
    else setenv(name, value, 1);
}

}  // namespace

std::string setting::describe() const
{
    return std::string("SELVANE_KERNEL=") + (kernel ? kernel : "(unset)") +
           " SELVANE_NUM_THREADS=" + (threads ? threads : "(unset)");
}

// Changes the environment of the whole process and leaves SELVANE_CPU_WITHOUT alone. The values
// stay until set again, so a test holds a savedenvironment around it.
void setting::apply() const
{
    assign(variables[0], kernel);
    assign(variables[1], threads);
}

const std::vector<const char *> &kernelvalues()
{
    static const std::vector<const char *> names = [] {
        // Null stands for the variable left unset, the same meaning it has in assign().
        std::vector<const char *> v = {nullptr};
        for (const char *k : everykernel("auto")) v.push_back(k);
        v.push_back("unknown-kernel");
        return v;
    }();
    return names;
}

// The names are pointers into the kernel table, not copies; also, if not null, comes last.
std::vector<const char *> everykernel(const char *also)
{
    std::vector<const char *> v;
    for (const kernelname &k : ::kernelnames) v.push_back(k.name);
    if (also != nullptr) v.push_back(also);
    return v;
}

std::string kernelmissing(const char *name)
{
    const kernelname *k = kernelnamed(name);
    // Empty means that nothing stands in the way. A name not found in the kernel table counts so
    // too, which keeps such values in everypath().
    if (k == nullptr || cpuruns(*k)) return "";
    return "skipped: " + whymissing(*k);
}

std::vector<setting> pathsof(const char *kernel)
{
    // Null leaves the thread count unset, so each kernel value gives five settings.
    const char *const threads[] = {nullptr, "1", "2", "3", "7"};
    std::vector<setting> v;
    for (const char *t : threads) v.push_back({kernel, t});
    return v;
}

// Each kernel value with each thread setting; kernels this CPU can't run are left out without a
// message.
std::vector<setting> everypath()
{
    std::vector<setting> v;
    for (const char *k : kernelvalues())
        if (kernelmissing(k).empty())
            for (const setting &s : pathsof(k)) v.push_back(s);
    return v;
}

// The setting makereference applies before it computes the results that go to the file.
setting scalarpath() { return {"scalar", "1"}; }

savedenvironment::savedenvironment()
{
    for (int i = 0; i < 3; ++i) {
        const char *v = std::getenv(variables[i]);
        // Whether a variable was set is kept apart from its text, so that unset and empty are each
        // put back as they were.
        had[i] = v != nullptr;
        // Copied into a string, since a later setenv may invalidate what getenv returned.
        if (had[i]) value[i] = v;
    }
}

savedenvironment::~savedenvironment()
{
    // Puts back all three variables, the CPU mask included, also when a test leaves its scope by
    // an exception that is caught further out.
    for (int i = 0; i < 3; ++i) assign(variables[i], had[i] ? value[i].c_str() : nullptr);
}

}  // namespace reference
