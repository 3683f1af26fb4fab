/*
 * selvane_fuzz.cpp -- libFuzzer target: one call of mexFunction per input.
 *
 * The fuzzer's bytes are decoded (callcode.h) into a path (the kernel and
 * thread count, from the last byte) and a call as MATLAB could make it: any
 * number of inputs and outputs, arrays of any class, shape, complexity and
 * sparsity, scalars and data with NaN, infinities, signed zeros, huge, tiny
 * and subnormal values and coinciding nodes.  Most inputs decode to
 * well-formed mode-0 and mode-1 calls and calls of the solver's gateway,
 * so that the eliminations themselves (pivoting, small-pivot stops, zero
 * pivots, null denominators) are exercised and not only the refusals.  The call runs through the stand-in host on its path,
 * and then
 *
 *   - the call left no array behind, and no scratch block unless a refusal
 *     ended it (the routines give theirs back before Null denominator), and
 *     held no more scratch at once than the bound of support/scratch.h;
 *   - every error carries its identifier (selvane:nullDenominator with
 *     "Null denominator", one of the refusals' otherwise);
 *   - every input is unchanged, bit for bit;
 *   - a normal return has five outputs: copies of x, y, G and B (double,
 *     complex, full, same shape, own storage) and a 1x1 real flag that is 0,
 *     or 1 in mode 0; the parts of the copies that the mode must not write
 *     are bit for bit the inputs', and mode 0 only permutes x's leading
 *     entries;
 *   - a normal return of the solver's gateway has z, n x k complex;
 *   - unless the path was the scalar kernel on one thread, the same call on
 *     that path raises the same message and identifier or returns the same
 *     bits in every output (any NaN matching any NaN).
 *
 * Any violation prints the call and aborts, which libFuzzer records as a
 * crash.  With SELVANE_FUZZ_STATS set, the outcomes are counted and printed
 * at exit, to see what the decoder produces.
 */
#include "callcode.h"
#include "gateway/gateways.h"
#include "kernels/kernelnames.h"
#include "mexhost.h"
#include "support/scratch.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace callcode;
using mexhost::elementsize;

namespace {

// ---------------------------------------------------------------- reading

struct reader {
    const uint8_t *p;
    size_t n;
    uint8_t byte()
    {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    double f64()
    {
        uint8_t b[8];
        for (auto &c : b) c = byte();
        double v;
        std::memcpy(&v, b, sizeof v);
        return v;
    }
};

struct cplx {
    double re, im;
};

const double qnan = std::numeric_limits<double>::quiet_NaN();
const double pinf = std::numeric_limits<double>::infinity();

// The special values of node and value codes 192..247: six groups of eight.
cplx special(uint8_t c)
{
    const int g = (c - nancode) / 8, k = c % 8;
    static const cplx nans[8] = {{qnan, 0},  {0, qnan},    {-qnan, qnan}, {qnan, 1},
                                 {1, -qnan}, {qnan, pinf}, {-qnan, 0},    {2, qnan}};
    static const cplx infs[8] = {{pinf, 0},    {-pinf, 0}, {0, pinf},  {0, -pinf},
                                 {pinf, pinf}, {-pinf, 1}, {1, -pinf}, {pinf, -pinf}};
    static const cplx zeros[8] = {{0.0, 0.0}, {-0.0, 0.0}, {0.0, -0.0}, {-0.0, -0.0},
                                  {-0.0, 1},  {1, -0.0},   {-0.0, -1},  {-1, 0.0}};
    static const cplx huges[8] = {{1e300, 0},     {-1e300, 1e300}, {DBL_MAX, 0},       {0, -DBL_MAX},
                                  {1e154, 1e154}, {-1e200, 3},     {DBL_MAX, DBL_MAX}, {1e155, -1}};
    static const cplx tinys[16] = {{1e-300, 0},      {0, 1e-300},   {4.9e-324, 0},     {-4.9e-324, 4.9e-324},
                                   {1e-160, 1e-160}, {2.2e-308, 0}, {1e-310, -1e-310}, {-1e-200, 0},
                                   {1e-17, 0},       {0, -1e-17},   {1e-17, 1e-17},    {1e-8, 0},
                                   {-1e-155, 0},     {1e-162, 0},   {3e-320, 1},       {1, 3e-320}};
    static const cplx exacts[8] = {{0, 0}, {0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0.5, 0.5}, {1, 1}, {2, 0}};
    switch (g) {
    case 0: return nans[k];
    case 1: return infs[k];
    case 2: return zeros[k];
    case 3: return huges[k];
    case 4:
    case 5: return tinys[(g - 4) * 8 + k];
    default: return exacts[k];
    }
}

cplx value(reader &in)
{
    const uint8_t c = in.byte();
    if (c < nancode) return {((c & 15) - 7.5) / 4, ((c >> 4) - 5.5) / 3};
    if (c < rawcode) return special(c);
    const double re = in.f64();
    return {re, in.f64()};
}

double rowscale(uint8_t c)
{
    if (c < smallscale) return 1;
    if (c < tinyscale) return 1e-17;
    if (c < zeroscale) return 1e-170;
    if (c < hugescale) return 0;
    return 1e170;
}

// ---------------------------------------------------------------- the call as data

bool numeric(mxClassID c) { return c >= mxDOUBLE_CLASS && c <= mxUINT64_CLASS; }

// One input array before it is made: class, shape and the bytes of its parts.
struct inputarray {
    mxClassID classid = mxDOUBLE_CLASS;
    int rows = 1, cols = 1;
    bool complex = false, sparse = false;
    std::vector<uint8_t> re, im;
    int sameas = -1;  // use the array made for that input instead, when there is one

    size_t count() const { return size_t(rows) * size_t(cols); }
    void setdouble(size_t i, cplx v)
    {
        std::memcpy(&re[i * 8], &v.re, 8);
        if (complex) std::memcpy(&im[i * 8], &v.im, 8);
    }
    cplx getdouble(size_t i) const
    {
        cplx v{0, 0};
        std::memcpy(&v.re, &re[i * 8], 8);
        if (complex) std::memcpy(&v.im, &im[i * 8], 8);
        return v;
    }
};

inputarray numericarray(mxClassID classid, int rows, int cols, bool complex)
{
    inputarray s;
    s.classid = classid;
    s.rows = rows;
    s.cols = cols;
    s.complex = complex && numeric(classid);
    const size_t bytes = s.count() * elementsize(classid);
    s.re.assign(bytes, 0);
    if (s.complex) s.im.assign(bytes, 0);
    return s;
}

inputarray doublescalar(double v, bool complex = false, double im = 0)
{
    inputarray s = numericarray(mxDOUBLE_CLASS, 1, 1, complex);
    s.setdouble(0, {v, im});
    return s;
}

template <typename T>
inputarray typedscalar(mxClassID classid, T v)
{
    inputarray s = numericarray(classid, 1, 1, false);
    std::memcpy(s.re.data(), &v, sizeof v);
    return s;
}

// Keep the top-left rows x cols of a matrix.
void resize(inputarray &s, int rows, int cols)
{
    const size_t e = elementsize(s.classid);
    inputarray t = numericarray(s.classid, rows, cols, s.complex);
    t.sparse = s.sparse;
    if (e != 0 && s.count() != 0 && t.count() != 0)  // an empty matrix may have a huge dimension
        for (int c = 0; c < std::min(cols, s.cols); ++c)
            for (int r = 0; r < std::min(rows, s.rows); ++r) {
                const size_t from = (size_t(r) + size_t(c) * s.rows) * e, to = (size_t(r) + size_t(c) * rows) * e;
                std::memcpy(&t.re[to], &s.re[from], e);
                if (s.complex) std::memcpy(&t.im[to], &s.im[from], e);
            }
    s = std::move(t);
}

// Same shape and bytes, another class (bytes cut or zero-padded).
void reclass(inputarray &s, mxClassID classid)
{
    inputarray t = numericarray(classid, s.rows, s.cols, s.complex);
    t.sparse = s.sparse;
    std::copy_n(s.re.begin(), std::min(t.re.size(), s.re.size()), t.re.begin());
    if (t.complex) std::copy_n(s.im.begin(), std::min(t.im.size(), s.im.size()), t.im.begin());
    s = std::move(t);
}

struct callplan {
    int nlhs = 5;
    std::vector<inputarray> inputs;
    int mode = -1;        // the mode of the well-formed call it came from, -1 for free-form
    bool solver = false;  // a call of the solver's gateway (cauchysolve), not of selvane's
};

// ---------------------------------------------------------------- decoding

inputarray specialscalar(uint8_t c)
{
    switch (c % nspecialscalars) {
    case 0: return doublescalar(qnan);
    case 1: return doublescalar(pinf);
    case 2: return doublescalar(-pinf);
    case 3: return doublescalar(-1);
    case 4: return doublescalar(-0.0);
    case 5: return doublescalar(0.5);
    case 6: return doublescalar(1.5);
    case 7: return doublescalar(-0.5);
    case 8: return doublescalar(2147483647.0);
    case 9: return doublescalar(2147483647.4);
    case 10: return doublescalar(2147483647.5);
    case 11: return doublescalar(2147483648.0);
    case 12: return doublescalar(-2147483648.0);
    case 13: return doublescalar(-2147483648.5);
    case 14: return doublescalar(-2147483649.0);
    case 15: return doublescalar(1e300);
    case 16: return doublescalar(4.9e-324);
    case 17: return numericarray(mxDOUBLE_CLASS, 0, 0, false);
    case 18: return numericarray(mxDOUBLE_CLASS, 1, 0, true);
    case 19: return typedscalar<uint16_t>(mxCHAR_CLASS, 'a');
    case 20: return numericarray(mxCELL_CLASS, 1, 1, false);
    case 21: return numericarray(mxSTRUCT_CLASS, 1, 1, false);
    case 22: return typedscalar<int64_t>(mxINT64_CLASS, INT64_MAX);
    case 23: return typedscalar<uint64_t>(mxUINT64_CLASS, UINT64_MAX);
    case 24: return typedscalar<float>(mxSINGLE_CLASS, std::numeric_limits<float>::quiet_NaN());
    default: return typedscalar<uint8_t>(mxLOGICAL_CLASS, 1);
    }
}

int dimension(uint8_t c)
{
    static const int table[8] = {0, 1, 65535, 65536, 46341, 1 << 24, 2147483647, 1000};
    return c < dimspecial ? c % 9 : table[c % 8];
}

inputarray arraycode(reader &in, int position, const std::vector<inputarray> &before)
{
    const uint8_t k = in.byte() % 16, flags = in.byte();
    int rows = dimension(in.byte()), cols = dimension(in.byte());
    mxClassID classid = mxDOUBLE_CLASS;
    bool complex = false;
    if (k < realdouble) complex = true;
    else if (k < singlearray) complex = false;
    else if (k == singlearray) classid = mxSINGLE_CLASS, complex = flags & complexflag;
    else if (k == intarray) classid = mxClassID(mxINT8_CLASS + ((flags >> 4) & 7)), complex = flags & complexflag;
    else if (k == logicalarray) classid = mxLOGICAL_CLASS;
    else if (k == chararray) classid = mxCHAR_CLASS;
    else if (k == cellarray) classid = mxCELL_CLASS;
    else if (k == structarray) classid = mxSTRUCT_CLASS;
    else if (k == emptycomplex) complex = true, (flags & 4 ? rows : cols) = 0;
    else if (k == scalarkind) {
        inputarray s = doublescalar(0, flags & complexflag);
        s.setdouble(0, value(in));
        return s;
    } else {  // sameas
        const uint8_t j = in.byte();
        if (!before.empty() && position > 0) {
            inputarray s = before[j % before.size()];
            if (s.sameas < 0) s.sameas = int(j % before.size());
            return s;
        }
        complex = true;
    }
    // Arrays with storage stay within 4 KB (cells and structs carry none here):
    // still far larger than the calls need, and each call copies and checks
    // them under AddressSanitizer, whose large blocks set the fuzzer's pace.
    const size_t e = elementsize(classid);
    if (e != 0 && size_t(rows) * size_t(cols) * e > (1u << 12)) rows %= 9, cols %= 9;
    inputarray s = numericarray(classid, rows, cols, complex);
    s.sparse = (flags & sparseflag) && (classid == mxDOUBLE_CLASS || classid == mxLOGICAL_CLASS);
    if (classid == mxDOUBLE_CLASS) {
        for (size_t i = 0; i < s.count(); ++i) {
            cplx v = value(in);
            if (!complex) v.im = 0;
            s.setdouble(i, v);
        }
    } else {
        for (auto &b : s.re) b = in.byte();
        for (auto &b : s.im) b = in.byte();
    }
    return s;
}

// A scalar input holding the integer v, given in one of the styles.
inputarray scalarin(int v, uint8_t style)
{
    switch (style) {
    case asint32: return typedscalar<int32_t>(mxINT32_CLASS, v);
    case assingle: return typedscalar<float>(mxSINGLE_CLASS, float(v));
    case withimag: return doublescalar(v, true, 0.75);
    case asvector: {
        inputarray s = numericarray(mxDOUBLE_CLASS, 1, 3, false);
        s.setdouble(0, {double(v), 0});
        s.setdouble(1, {99, 0});
        s.setdouble(2, {-7, 0});
        return s;
    }
    case asuint8: return typedscalar<uint8_t>(mxUINT8_CLASS, uint8_t(v));
    case nudged: return doublescalar(v + 0.4);
    default: return doublescalar(v);
    }
}

inputarray pivotin(uint8_t c)
{
    switch (c % 8) {
    case off: return doublescalar(0);
    case on: return doublescalar(1);
    case logicaltrue: return typedscalar<uint8_t>(mxLOGICAL_CLASS, 1);
    case logicalfalse: return typedscalar<uint8_t>(mxLOGICAL_CLASS, 0);
    case int32on: return typedscalar<int32_t>(mxINT32_CLASS, 1);
    case two: return doublescalar(2);
    case minusone: return doublescalar(-1);
    default: return doublescalar(0.4);
    }
}

// Nodes: x and y on interleaved circles, so that defaults never coincide;
// copies are resolved once both vectors have their first values.
void nodes(reader &in, inputarray &x, inputarray &y)
{
    struct copy {
        inputarray *to;
        size_t i;
        const inputarray *from;
        uint8_t at;
        double shift;
    };
    std::vector<copy> copies;
    const size_t nx = x.count(), ny = y.count();
    const double period = 2.0 * double(std::max(nx, ny)) + 2.0;
    for (int v = 0; v < 2; ++v) {
        inputarray &s = v == 0 ? x : y;
        const inputarray &other = v == 0 ? y : x;
        for (size_t i = 0; i < s.count(); ++i) {
            const uint8_t c = in.byte();
            if (c < copynode) {
                const double angle = 6.283185307179586 * double(2 * i + v) / period;
                const double radius = v == 0 ? 1.0 + (c % 16) / 32.0 : 1.0 - (c % 16) / 64.0;
                s.setdouble(i, {radius * std::cos(angle), radius * std::sin(angle)});
            } else if (c < nancode) {
                copies.push_back({&s, i, &other, in.byte(), c < nearnode ? 0.0 : 1e-200});
            } else if (c < rawcode) {
                s.setdouble(i, special(c));
            } else {
                const double re = in.f64();
                s.setdouble(i, {re, in.f64()});
            }
        }
    }
    for (const copy &c : copies) {
        if (c.from->count() == 0) continue;
        cplx v = c.from->getdouble(c.at % c.from->count());
        v.re += c.shift;
        c.to->setdouble(c.i, v);
    }
}

// A call that the module must accept: sizes consistent with the mode.
callplan wellformed(reader &in, int mode)
{
    callplan p;
    p.mode = mode;
    const int n1 = in.byte() % 7, n2 = in.byte() % 7, n3 = in.byte() % 7, r = in.byte() % 5;
    const uint8_t spare = in.byte(), piv = in.byte(), style = in.byte();
    const int lx = (mode == 0 ? n1 + 2 * n2 : n1 + n2) + ((spare & extrax) ? 1 : 0);
    const int ly = (mode == 0 ? 2 * n1 + n2 : n1 + n3) + ((spare & extray) ? 1 : 0);
    const int gr = (mode == 0 ? n1 + 2 * n2 : n1 + n2) + ((spare >> 2) & 3);
    const int br = (mode == 0 ? 2 * n1 + n2 : n1 + n3) + ((spare >> 4) & 3);
    const int bc = r + (spare & 3);

    inputarray x = numericarray(mxDOUBLE_CLASS, lx, 1, true), y = numericarray(mxDOUBLE_CLASS, ly, 1, true);
    inputarray G = numericarray(mxDOUBLE_CLASS, gr, r, true), B = numericarray(mxDOUBLE_CLASS, br, bc, true);
    nodes(in, x, y);
    std::vector<double> gscale(gr), bscale(br);
    for (double &s : gscale) s = rowscale(in.byte());
    for (double &s : bscale) s = rowscale(in.byte());
    for (int c = 0; c < r; ++c)
        for (int i = 0; i < gr; ++i) {
            cplx v = value(in);
            G.setdouble(size_t(i) + size_t(c) * gr, {v.re * gscale[i], v.im * gscale[i]});
        }
    for (int c = 0; c < bc; ++c)
        for (int i = 0; i < br; ++i) {
            cplx v = value(in);
            B.setdouble(size_t(i) + size_t(c) * br, {v.re * bscale[i], v.im * bscale[i]});
        }

    const uint8_t how = style % 8;
    p.inputs = {scalarin(mode, how), scalarin(n1, how), scalarin(n2, how), x, y, G, B, pivotin(piv)};
    if (mode == 1 || ((style >> 3) % 3) > 0) p.inputs.push_back(scalarin(n3, how));
    for (int e = (style >> 3) % 3 - 1; e > 0; --e) p.inputs.push_back(doublescalar(e));
    return p;
}

// A call of the solver's gateway that it must accept: x, y, G, B and b of one n.
callplan wellformedsolve(reader &in)
{
    callplan p;
    p.solver = true;
    p.nlhs = 1;
    const int n = in.byte() % 9, r = in.byte() % 4, k = in.byte() % 4;
    const uint8_t spare = in.byte();
    inputarray x = numericarray(mxDOUBLE_CLASS, n, 1, true), y = numericarray(mxDOUBLE_CLASS, n, 1, true);
    inputarray G = numericarray(mxDOUBLE_CLASS, n, r, true), B = numericarray(mxDOUBLE_CLASS, n, r + (spare & 1), true);
    inputarray b = numericarray(mxDOUBLE_CLASS, n, k, (spare & 2) == 0);
    nodes(in, x, y);
    std::vector<double> gscale(static_cast<size_t>(n));
    for (double &s : gscale) s = rowscale(in.byte());
    for (inputarray *a : {&G, &B, &b})
        for (int c = 0; c < a->cols; ++c)
            for (int i = 0; i < n; ++i) {
                cplx v = value(in);
                const double s = a == &G ? gscale[size_t(i)] : 1.0;
                a->setdouble(size_t(i) + size_t(c) * n, {v.re * s, v.im * s});
            }
    p.inputs = {x, y, G, B, b};
    return p;
}

// The solver's call bent: counts, one input replaced, made real or sparse, shortened, swapped or of another class.
void mutatesolve(reader &in, callplan &p)
{
    std::vector<inputarray> &v = p.inputs;
    const uint8_t op = in.byte() % 7;
    const size_t i = in.byte() % 5;
    if (op >= 2 && i >= v.size()) return;
    switch (op) {
    case 0: p.nlhs = in.byte() % 3; break;
    case 1: v.resize(in.byte() % 7, doublescalar(0)); break;
    case 2: v[i] = arraycode(in, int(i), v); break;
    case 3:
        if (v[i].sameas < 0 && v[i].classid == mxDOUBLE_CLASS) v[i].complex = false, v[i].im.clear();
        break;
    case 4: v[i].sparse = true; break;
    case 5:
        if (v[i].sameas < 0) resize(v[i], std::max(0, v[i].rows - 1 - in.byte() % 2), v[i].cols);
        break;
    default: {
        static const mxClassID to[3] = {mxSINGLE_CLASS, mxINT32_CLASS, mxLOGICAL_CLASS};
        const mxClassID c = to[in.byte() % 3];
        if (v[i].sameas < 0 && elementsize(v[i].classid) != 0) reclass(v[i], c);
        break;
    }
    }
}

void mutate(reader &in, callplan &p)
{
    std::vector<inputarray> &v = p.inputs;
    static const int scalars[5] = {0, 1, 2, 7, 8};
    const uint8_t op = in.byte() % nmutations;
    switch (op) {
    case setnlhs: p.nlhs = in.byte() % 8; break;
    case setnrhs: v.resize(in.byte() % 11, doublescalar(0)); break;
    case replace: {
        const size_t i = in.byte() % 10;
        inputarray s = arraycode(in, int(i), v);
        if (i < v.size()) v[i] = std::move(s);
        break;
    }
    case makereal: {
        const size_t i = 3 + in.byte() % 4;
        if (i < v.size()) v[i].complex = false, v[i].im.clear();
        break;
    }
    case makesparse: {
        const size_t i = in.byte() % 10;
        if (i < v.size()) v[i].sparse = true;
        break;
    }
    case shorten: {
        const size_t i = 3 + in.byte() % 4;
        const int by = in.byte() % 2 + 1;
        if (i < v.size() && v[i].sameas < 0) resize(v[i], std::max(0, v[i].rows - by), v[i].cols);
        break;
    }
    case badscalar: {
        const size_t i = scalars[in.byte() % 5];
        inputarray s = specialscalar(in.byte());
        if (i < v.size()) v[i] = std::move(s);
        break;
    }
    case swapinputs: {
        const size_t a = in.byte() % 10, b = in.byte() % 10;
        if (a < v.size() && b < v.size()) std::swap(v[a], v[b]);
        break;
    }
    case alias: {
        const size_t a = in.byte() % 10, b = in.byte() % 10;
        if (a < v.size() && b < v.size() && a != b) {
            v[a] = v[b];
            if (v[a].sameas < 0) v[a].sameas = int(b);
        }
        break;
    }
    case changeclass: {
        static const mxClassID to[4] = {mxSINGLE_CLASS, mxINT32_CLASS, mxLOGICAL_CLASS, mxCHAR_CLASS};
        const size_t i = 3 + in.byte() % 4;
        const mxClassID c = to[in.byte() % 4];
        if (i < v.size() && v[i].sameas < 0 && elementsize(v[i].classid) != 0) {
            if (!numeric(c)) v[i].complex = false, v[i].im.clear();
            reclass(v[i], c);
        }
        break;
    }
    case dropBcol:
        if (v.size() > 6 && v[6].sameas < 0 && v[6].cols > 0 && elementsize(v[6].classid) != 0)
            resize(v[6], v[6].rows, v[6].cols - 1);
        break;
    default: {  // growsize
        static const int sizes[3] = {1, 2, 8};
        const size_t i = sizes[in.byte() % 3];
        const int by = in.byte() % 3 + 1;
        if (i < v.size() && v[i].classid == mxDOUBLE_CLASS && v[i].count() > 0)
            v[i] = doublescalar(v[i].getdouble(0).re + by);
        break;
    }
    }
}

callplan decode(reader &in)
{
    const uint8_t first = in.byte();
    const uint8_t f = first % 8;
    if (f < mutated) return wellformed(in, f < mode1 ? 0 : 1);
    if (f == mutated) {
        callplan p = wellformed(in, (first >> 3) & 1);
        p.mode = -1;
        for (int m = in.byte() % 4 + 1; m > 0; --m) mutate(in, p);
        return p;
    }
    if (first & solverform) {
        callplan p = wellformedsolve(in);
        for (int m = (first >> 4) % 4; m > 0; --m) mutatesolve(in, p);
        return p;
    }
    callplan p;
    const uint8_t cin = in.byte(), cout = in.byte();
    const int nrhs = cin < 128 ? 8 + cin % 3 : cin % 11;
    p.nlhs = cout < 128 ? 5 : cout % 8;
    for (int i = 0; i < nrhs; ++i) p.inputs.push_back(arraycode(in, i, p.inputs));
    return p;
}

// ---------------------------------------------------------------- the path

struct path {
    const char *kernel;   // SELVANE_KERNEL, nullptr: unset
    const char *threads;  // SELVANE_NUM_THREADS, nullptr: unset

    void apply() const
    {
        if (kernel != nullptr) setenv("SELVANE_KERNEL", kernel, 1);
        else unsetenv("SELVANE_KERNEL");
        if (threads != nullptr) setenv("SELVANE_NUM_THREADS", threads, 1);
        else unsetenv("SELVANE_NUM_THREADS");
    }
    bool isreference() const
    {
        return kernel != nullptr && std::strcmp(kernel, "scalar") == 0 && threads != nullptr &&
               std::strcmp(threads, "1") == 0;
    }
};

path pathof(uint8_t b)
{
    // Unset, every kernel of kernels/kernelnames.h, auto and an unknown name.
    static const std::vector<const char *> kernels = [] {
        std::vector<const char *> v = {nullptr};
        for (const kernelname &k : kernelnames) v.push_back(k.name);
        v.push_back("auto");
        v.push_back("fastest");
        return v;
    }();
    static_assert(npathkernels == 1 + ::nkernels + 2, "the path byte's kernels: unset, each kernel, auto, unknown");
    static const char *const threads[nthreadcounts] = {nullptr, "1", "1", "1", "1", "1", "1", "1",
                                                       "1",     "1", "1", "1", "1", "1", "2", "5"};
    return {kernels[b % npathkernels], threads[(b / npathkernels) % nthreadcounts]};
}

const path referencepath{"scalar", "1"};

// ---------------------------------------------------------------- running and checking

mexhost::array make(const inputarray &s)
{
    mexhost::array a = mexhost::shapedarray(s.classid, s.rows, s.cols, s.complex);
    if (void *re = mxGetPr(a.get())) std::copy(s.re.begin(), s.re.end(), static_cast<uint8_t *>(re));
    if (void *im = mxGetPi(a.get())) std::copy(s.im.begin(), s.im.end(), static_cast<uint8_t *>(im));
    if (s.sparse) mexhost::setsparse(a.get(), true);
    return a;
}

// What a host array holds, for comparing before and after a call.
struct image {
    mxClassID classid;
    bool complex, sparse;
    int rows, cols;
    std::vector<uint8_t> re, im;
    bool operator==(const image &o) const
    {
        return classid == o.classid && complex == o.complex && sparse == o.sparse && rows == o.rows && cols == o.cols &&
               re == o.re && im == o.im;
    }
};

image snapshot(const mxArray *a)
{
    image m{mxGetClassID(a), mxIsComplex(a), mxIsSparse(a), mexhost::rows(a), mexhost::cols(a), {}, {}};
    const size_t bytes = mxGetNumberOfElements(a) * elementsize(m.classid);
    if (const uint8_t *re = reinterpret_cast<const uint8_t *>(mxGetPr(a))) m.re.assign(re, re + bytes);
    if (const uint8_t *im = reinterpret_cast<const uint8_t *>(mxGetPi(a))) m.im.assign(im, im + bytes);
    return m;
}

void describe(const callplan &p, const std::vector<const mxArray *> &in)
{
    std::fprintf(stderr, "call: nlhs %d, nrhs %zu\n", p.nlhs, in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const mxArray *a = in[i];
        std::fprintf(stderr, "  input %zu: class %d, %dx%d%s%s", i + 1, int(mxGetClassID(a)), mexhost::rows(a),
                     mexhost::cols(a), mxIsComplex(a) ? ", complex" : "", mxIsSparse(a) ? ", sparse" : "");
        if (mxGetNumberOfElements(a) > 0 && numeric(mxGetClassID(a)))
            std::fprintf(stderr, ", first %.17g", mxGetScalar(a));
        std::fprintf(stderr, "\n");
    }
}

struct failurecontext {
    const callplan *plan;
    const std::vector<const mxArray *> *inputs;
    path route;
};

[[noreturn]] void fail(const failurecontext &c, const std::string &what)
{
    std::fprintf(stderr, "selvane_fuzz: %s\n", what.c_str());
    std::fprintf(stderr, "path: SELVANE_KERNEL=%s SELVANE_NUM_THREADS=%s\n",
                 c.route.kernel ? c.route.kernel : "(unset)", c.route.threads ? c.route.threads : "(unset)");
    describe(*c.plan, *c.inputs);
    std::abort();
}

int rounded(const mxArray *a) { return int(std::lround(mxGetScalar(a))); }

// Whether rows [from, to) x columns [c0, c1) of two same-shaped matrices agree bit for bit.
bool samerows(const image &a, const image &b, long from, long to, long c0, long c1)
{
    from = std::max(from, 0L);
    to = std::min<long>(to, a.rows);
    c1 = std::min<long>(c1, a.cols);
    if (from >= to) return true;  // no rows: the column count may be huge
    for (long c = std::max(c0, 0L); c < c1; ++c)
        for (long r = from; r < to; ++r) {
            const size_t at = (size_t(r) + size_t(c) * a.rows) * 8;
            if (std::memcmp(&a.re[at], &b.re[at], 8) != 0 || std::memcmp(&a.im[at], &b.im[at], 8) != 0) return false;
        }
    return true;
}

std::vector<std::pair<uint64_t, uint64_t>> entries(const image &v, long count)
{
    std::vector<std::pair<uint64_t, uint64_t>> e(size_t(std::max(count, 0L)));
    for (size_t i = 0; i < e.size(); ++i) {
        std::memcpy(&e[i].first, &v.re[i * 8], 8);
        std::memcpy(&e[i].second, &v.im[i * 8], 8);
    }
    std::sort(e.begin(), e.end());
    return e;
}

// The outputs of a call that returned normally.
void checkoutputs(const failurecontext &c, const std::vector<const mxArray *> &in, const std::vector<image> &before,
                  const mexhost::callresult &r)
{
    if (in.size() < 8) fail(c, "a call with fewer than eight inputs returned normally");
    if (c.plan->nlhs != 5 || r.outputs.size() != 5) fail(c, "a normal return without exactly five outputs");
    for (const auto &o : r.outputs)
        if (!o) fail(c, "an output slot left empty");
    const int mode = rounded(in[0]);
    if (mode != 0 && mode != 1) fail(c, "a mode other than 0 or 1 was accepted");
    if (mode == 1 && in.size() < 9) fail(c, "a mode-1 call without n3 was accepted");
    const long n1 = rounded(in[1]), n2 = rounded(in[2]), n3 = mode == 1 ? rounded(in[8]) : 0;
    if (n1 < 0 || n2 < 0 || n3 < 0) fail(c, "a negative block size was accepted");
    const std::string held = scratch::boundtrouble(r, mode == 0 ? n1 + n2 : n1 + n2 + n3);
    if (!held.empty()) fail(c, held);

    image out[4];
    for (int i = 0; i < 4; ++i) {
        const mxArray *o = r.outputs[i].get();
        out[i] = snapshot(o);
        const image &b = before[3 + i];
        if (out[i].classid != mxDOUBLE_CLASS || !out[i].complex || out[i].sparse || b.classid != mxDOUBLE_CLASS)
            fail(c, "an array output that is not a full complex double, or from an input that was not");
        if (out[i].rows != b.rows || out[i].cols != b.cols) fail(c, "an array output of another shape than its input");
        if (mxGetPr(o) != nullptr && (mxGetPr(o) == mxGetPr(in[3 + i]) || mxGetPi(o) == mxGetPi(in[3 + i])))
            fail(c, "an array output shares storage with its input");
    }
    const mxArray *flag = r.outputs[4].get();
    if (mxGetClassID(flag) != mxDOUBLE_CLASS || mxIsComplex(flag) || mexhost::rows(flag) != 1 ||
        mexhost::cols(flag) != 1)
        fail(c, "flag is not a 1x1 real double");
    const double fv = mxGetPr(flag)[0];
    if (!(fv == 0.0 || (fv == 1.0 && mode == 0))) fail(c, "flag is neither 0 nor a mode-0 small-pivot 1");

    const image &x = before[3], &y = before[4], &G = before[5], &B = before[6];
    const long rG = G.cols;
    const long needx = mode == 0 ? n1 + 2 * n2 : n1 + n2, needy = mode == 0 ? 2 * n1 + n2 : n1 + n3;
    if (long(x.re.size() / 8) < needx || long(y.re.size() / 8) < needy || G.rows < needx || B.rows < needy ||
        B.cols < rG)
        fail(c, "arrays smaller than the mode needs were accepted");
    if (mode == 1) {
        if (!(out[0] == x) || !(out[1] == y)) fail(c, "mode 1 changed x or y");
        if (!samerows(out[2], G, 0, n1, 0, rG) || !samerows(out[2], G, n1 + n2, G.rows, 0, rG))
            fail(c, "mode 1 changed rows of G outside n1..n1+n2-1");
        if (!samerows(out[3], B, 0, n1, 0, B.cols) || !samerows(out[3], B, n1 + n3, B.rows, 0, B.cols) ||
            !samerows(out[3], B, 0, B.rows, rG, B.cols))
            fail(c, "mode 1 changed rows of B outside n1..n1+n3-1 or its columns from r on");
    } else {
        if (!(out[1] == y)) fail(c, "mode 0 changed y");
        const long lead = n1 + n2, xn = long(x.re.size() / 8);
        if (entries(out[0], lead) != entries(x, lead)) fail(c, "mode 0 did more than permute x's leading entries");
        for (long i = lead * 8; i < xn * 8; ++i)
            if (out[0].re[size_t(i)] != x.re[size_t(i)] || out[0].im[size_t(i)] != x.im[size_t(i)])
                fail(c, "mode 0 changed x past its leading entries");
        if (!samerows(out[2], G, n1 + 2 * n2, G.rows, 0, rG)) fail(c, "mode 0 changed rows of G past n1+2*n2");
        if (!samerows(out[3], B, 0, 1, 0, B.cols) || !samerows(out[3], B, 2 * n1 + n2, B.rows, 0, B.cols))
            fail(c, "mode 0 changed row 0 of B or rows past 2*n1+n2");
    }
}

// Every error's identifier: Null denominator from the routines, one of the
// gateway's refusals otherwise.
void checkidentifier(const failurecontext &c, const mexhost::callresult &r)
{
    static const char *const refusals[] = {"selvane:nargin",    "selvane:nargout",     "selvane:notComplex",
                                           "selvane:badMode",   "selvane:badArgument", "selvane:sizeMismatch",
                                           "selvane:notFinite", "selvane:singular"};
    if (r.error == "Null denominator") {
        if (r.identifier != "selvane:nullDenominator")
            fail(c, "Null denominator under identifier \"" + r.identifier + "\"");
        return;
    }
    for (const char *id : refusals)
        if (r.identifier == id) return;
    fail(c, "message \"" + r.error + "\" under identifier \"" + r.identifier + "\"");
}

// Whether two doubles have the same bits, any NaN matching any NaN (which
// operand's payload a NaN result carries is not fixed).
bool samedouble(const uint8_t *a, const uint8_t *b)
{
    double u, v;
    std::memcpy(&u, a, 8);
    std::memcpy(&v, b, 8);
    return (std::isnan(u) && std::isnan(v)) || std::memcmp(a, b, 8) == 0;
}

bool sameoutput(const image &a, const image &b)
{
    if (a.classid != b.classid || a.complex != b.complex || a.sparse != b.sparse || a.rows != b.rows ||
        a.cols != b.cols || a.re.size() != b.re.size() || a.im.size() != b.im.size())
        return false;
    if (a.classid != mxDOUBLE_CLASS) return a.re == b.re && a.im == b.im;
    for (size_t i = 0; i + 8 <= a.re.size(); i += 8)
        if (!samedouble(&a.re[i], &b.re[i])) return false;
    for (size_t i = 0; i + 8 <= a.im.size(); i += 8)
        if (!samedouble(&a.im[i], &b.im[i])) return false;
    return true;
}

mexhost::gateway gatewayof(const callplan &p) { return p.solver ? cauchysolve : mexFunction; }

// The outputs of a solver call that returned normally, within the scratch bound: with five inputs z, n x k
// complex; with six (a residual) res, n x k complex, then its floor, 1 x k, and C's norm, 1 x 1, as asked for.
void checksolveoutputs(const failurecontext &c, const std::vector<const mxArray *> &in, const mexhost::callresult &r)
{
    if (in.size() != 5 && in.size() != 6) fail(c, "a solver call without five or six inputs returned normally");
    if (in.size() == 6 && r.outputs.size() >= 2) {
        const mxArray *f = r.outputs[1].get();
        if (f == nullptr || mxGetClassID(f) != mxDOUBLE_CLASS || mxIsComplex(f) || mexhost::rows(f) != 1 ||
            mexhost::cols(f) != mexhost::cols(in[4]))
            fail(c, "the residual's floor is not a real 1 x k double");
    }
    if (in.size() == 6 && r.outputs.size() >= 3 && mxGetNumberOfElements(r.outputs[2].get()) != 1)
        fail(c, "the norm of C is not a scalar");
    const long n = long(mxGetNumberOfElements(in[0])), k = mexhost::cols(in[4]), rk = mexhost::cols(in[2]) + k;
    const std::string held = scratch::boundtrouble(r, n * (rk + 2));
    if (!held.empty()) fail(c, held);
    if (r.outputs.size() != size_t(std::max(c.plan->nlhs, 1))) fail(c, "z not returned");
    if (r.outputs.empty()) return;
    const mxArray *z = r.outputs[0].get();
    if (z == nullptr || mxGetClassID(z) != mxDOUBLE_CLASS || !mxIsComplex(z) || mexhost::rows(z) != n ||
        mexhost::cols(z) != k)
        fail(c, "z is not an n x k complex double");
}

// The call on the scalar kernel with one thread must end as r did.
void checkagainstreference(const failurecontext &c, const std::vector<const mxArray *> &inputs,
                           const mexhost::callresult &r)
{
    referencepath.apply();
    const mexhost::callresult want = mexhost::call(gatewayof(*c.plan), c.plan->nlhs, inputs);
    if (want.ok() != r.ok() || want.error != r.error || want.identifier != r.identifier)
        fail(c, "ended with \"" + r.error + "\" (" + r.identifier + "), on the scalar path with \"" + want.error +
                    "\" (" + want.identifier + ")");
    if (want.outputs.size() != r.outputs.size()) fail(c, "another output count than on the scalar path");
    for (size_t k = 0; k < r.outputs.size(); ++k) {
        if (!r.outputs[k] || !want.outputs[k]) continue;  // checked on its own
        if (!sameoutput(snapshot(r.outputs[k].get()), snapshot(want.outputs[k].get())))
            fail(c, "output " + std::to_string(k + 1) + " differs from the scalar path's");
    }
}

// Outcome counts, printed at exit when SELVANE_FUZZ_STATS is set.
std::map<std::string, long> &stats()
{
    static std::map<std::string, long> counts;
    static const bool registered = [] {
        std::atexit([] {
            for (const auto &s : stats()) std::fprintf(stderr, "%10ld  %s\n", s.second, s.first.c_str());
        });
        return true;
    }();
    (void)registered;
    return counts;
}

void count(const callplan &p, const mexhost::callresult &r)
{
    std::string key = p.solver ? "solver" : p.mode < 0 ? "other" : p.mode == 0 ? "mode 0" : "mode 1";
    if (r.ok()) {
        key += r.outputs.size() == 5 && mxGetPr(r.outputs[4].get())[0] == 1.0 ? ": small-pivot stop" : ": normal";
    } else {
        std::string m;
        for (char ch : r.error) {
            if (ch >= '0' && ch <= '9') {
                if (m.empty() || m.back() != '#') m += '#';
            } else {
                m += ch;
            }
        }
        key += ": " + m;
    }
    ++stats()[key];
}

}  // namespace

// What the kernel names of the paths run here, by the module's own check of
// the CPU: a name of a kernel the CPU lacks runs the widest it has (as
// SELVANE_KERNEL does there), which the comparison with the scalar path
// covers as well; the log says so.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    bool lacks = false;
    for (const kernelname &k : kernelnames) lacks = lacks || !cpuruns(k);
    std::fprintf(stderr, "kernels: this CPU runs %s%s\n", kernelsthiscpuruns().c_str(),
                 lacks ? "; inputs that pick a kernel it lacks run the widest it has, the fallback" : "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    const path route = pathof(provider.ConsumeIntegral<uint8_t>());
    const std::vector<uint8_t> code = provider.ConsumeRemainingBytes<uint8_t>();
    reader in{code.data(), code.size()};
    const callplan plan = decode(in);

    std::vector<mexhost::array> made;
    std::vector<const mxArray *> inputs;
    for (size_t i = 0; i < plan.inputs.size(); ++i) {
        const inputarray &s = plan.inputs[i];
        if (s.sameas >= 0 && size_t(s.sameas) < i && plan.inputs[s.sameas].sameas < 0) {
            inputs.push_back(inputs[s.sameas]);
        } else {
            made.push_back(make(s));
            inputs.push_back(made.back().get());
        }
    }
    std::vector<image> before;
    for (const mxArray *a : inputs) before.push_back(snapshot(a));
    const failurecontext context{&plan, &inputs, route};

    route.apply();
    const mexhost::callresult r = mexhost::call(gatewayof(plan), plan.nlhs, inputs);

    if (r.leftarrays != 0) fail(context, "the call left arrays behind");
    if (r.ok() && r.leftblocks != 0) fail(context, "a normal return left scratch blocks behind");
    if (r.error == "Null denominator" && r.leftblocks != 0)
        fail(context, "Null denominator left scratch blocks behind");
    if (!r.ok() && r.error.empty()) fail(context, "an error without a message");
    if (!r.ok()) checkidentifier(context, r);
    for (size_t i = 0; i < inputs.size(); ++i)
        if (!(snapshot(inputs[i]) == before[i])) fail(context, "an input was changed");
    if (r.ok()) plan.solver ? checksolveoutputs(context, inputs, r) : checkoutputs(context, inputs, before, r);
    if (!route.isreference()) checkagainstreference(context, inputs, r);
    if (std::getenv("SELVANE_FUZZ_STATS") != nullptr) count(plan, r);
    return 0;
}
