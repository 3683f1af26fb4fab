/*
 * loadtest.cpp -- runs a built MEX-file the way a host runs it.
 *
 *   loadtest <selvane MEX-file> <cauchysolve MEX-file> <results file> [<reference file>]
 *   loadtest --kernel=K <selvane MEX-file> <cauchysolve MEX-file> <reference file>
 *
 * Loads the file with dlopen, finds mexFunction and mexVersion with dlsym,
 * and calls the gateway through the stand-in host's caller side: first the
 * checks of the call (argument counts, types, the rounding of mode, a ninth
 * input only for mode 1), then eliminations in both modes on fixed inputs,
 * with and without pivoting, with a small-pivot stop and with coinciding
 * nodes among them.  Every call must leave its inputs as they were; a call
 * that returns must leave no scratch storage or stray arrays behind.
 *
 * Each call's message and outputs go to the results file, every double as
 * the hex of its bits, so that the results of two builds of the module (the
 * 32-bit and the 64-bit one) can be compared bit for bit.  With a reference
 * file (tests/support/reference.txt) every call in it is replayed under every
 * kernel and thread count and must return the file's bits; random calls of
 * both modes must return the same bits on every kernel and thread count as
 * on the scalar kernel with one thread.  The solver's MEX-file runs random
 * calls the same way: their outcomes go to the results file, and every
 * kernel and thread count must give the scalar kernel's bits.  The program
 * exits non-zero when any check fails.
 *
 * The vector kernels that some CPUs lack (avx2, avx512: those of
 * kernels/kernelnames.h with a check of the CPU) are left out of
 * those sweeps: --kernel=K runs the three sweeps for SELVANE_KERNEL = K
 * alone, as a test of its own that runs only where the CPU has K (cpuhas)
 * and is reported skipped elsewhere.
 */
#include "kernels/kernelnames.h"
#include "mexhost.h"
#include "support/reference.h"
#include "support/scratch.h"
#include "support/solvecases.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

using mexhost::array;
using mexhost::callresult;
using mexhost::cplx;

int failures = 0;

// The values of SELVANE_KERNEL that the sweeps take: unset, every kernel that
// every CPU runs, auto and an unknown name; or the one of --kernel.
std::vector<const char *> sweepkernels = [] {
    std::vector<const char *> v = {nullptr};
    for (const kernelname &k : kernelnames)
        if (k.runs == nullptr) v.push_back(k.name);
    v.push_back("auto");
    v.push_back("unknown-kernel");
    return v;
}();

void check(bool ok, const std::string &where, const std::string &what)
{
    if (!ok) {
        ++failures;
        std::fprintf(stderr, "FAIL %s: %s\n", where.c_str(), what.c_str());
    }
}

uint64_t bits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The bits of a double array's values, real parts then imaginary parts;
// arrays of other classes are compared by nothing but their identity.
std::vector<uint64_t> contents(const mxArray *a)
{
    std::vector<uint64_t> v;
    if (mxGetClassID(a) != mxDOUBLE_CLASS) return v;
    const std::size_t n = mxGetNumberOfElements(a);
    for (const double *p : {mxGetPr(a), mxGetPi(a)})
        if (p != nullptr)
            for (std::size_t i = 0; i < n; ++i) v.push_back(bits(p[i]));
    return v;
}

std::vector<std::vector<uint64_t>> contents(const std::vector<array> &arrays)
{
    std::vector<std::vector<uint64_t>> v;
    for (const array &a : arrays) v.push_back(contents(a.get()));
    return v;
}

/* --- the results file --------------------------------------------------- */

FILE *results = nullptr;

void record(const std::string &name, const callresult &r)
{
    std::fprintf(results, "call %s\n", name.c_str());
    std::fprintf(results, "error %s\n", r.ok() ? "-" : r.error.c_str());
    if (!r.ok()) std::fprintf(results, "identifier %s\n", r.identifier.empty() ? "-" : r.identifier.c_str());
    std::fprintf(results, "leftblocks %d\n", r.leftblocks);
    for (std::size_t k = 0; k < r.outputs.size(); ++k) {
        const mxArray *a = r.outputs[k].get();
        if (a == nullptr) {
            std::fprintf(results, "output %zu none\n", k + 1);
            continue;
        }
        std::fprintf(results, "output %zu class %d complex %d size %dx%d\n", k + 1, static_cast<int>(mxGetClassID(a)),
                     mxIsComplex(a) ? 1 : 0, mexhost::rows(a), mexhost::cols(a));
        if (mxGetClassID(a) != mxDOUBLE_CLASS) continue;
        const double *re = mxGetPr(a), *im = mxGetPi(a);
        for (std::size_t i = 0; i < mxGetNumberOfElements(a); ++i)
            std::fprintf(results, "%016llx %016llx\n", static_cast<unsigned long long>(bits(re[i])),
                         static_cast<unsigned long long>(im != nullptr ? bits(im[i]) : 0));
    }
}

/* --- one host call ------------------------------------------------------ */

const char *const inputmsg = "Wrong number of input arguments";
const char *const outputmsg = "Wrong number of output arguments";
const char *const typemsg = "Wrong type of input arguments";
const char *const modemsg = "First arguments is wrong";

// The identifier each message is raised with: the refusals of the counts,
// the types and the mode, Null denominator, and any other message refuses
// an argument.
std::string identifierfor(const std::string &message)
{
    if (message == inputmsg) return "selvane:nargin";
    if (message == outputmsg) return "selvane:nargout";
    if (message == typemsg) return "selvane:notComplex";
    if (message == modemsg) return "selvane:badMode";
    if (message == "Null denominator") return "selvane:nullDenominator";
    return "selvane:badArgument";
}

mexhost::gateway gatewayfn = nullptr;

// Call the gateway, check what every call must leave as it found it, and
// record the outcome.  expected: the message the call must raise, "" for a
// normal return, "*" for some message.
callresult hostcall(const std::string &name, int nlhs, const std::vector<array> &inputs, const std::string &expected)
{
    std::vector<const mxArray *> in;
    for (const array &a : inputs) in.push_back(a.get());
    const auto before = contents(inputs);

    callresult r = mexhost::call(gatewayfn, nlhs, in);

    if (expected == "*") check(!r.ok(), name, "returned normally; a message was expected");
    else check(r.error == expected, name, "message \"" + r.error + "\", expected \"" + expected + "\"");
    if (!r.ok())
        check(r.identifier == identifierfor(r.error), name,
              "identifier \"" + r.identifier + "\", expected \"" + identifierfor(r.error) + "\"");
    check(contents(inputs) == before, name, "an input was written");
    check(r.leftarrays == 0, name, std::to_string(r.leftarrays) + " arrays left neither returned nor freed");
    if (r.ok()) {
        bool filled = static_cast<int>(r.outputs.size()) == nlhs;
        for (const array &a : r.outputs) filled = filled && a != nullptr;
        check(filled, name, "not every output slot was filled");
        if (filled && nlhs == 5) {
            for (int k = 0; k < 4; ++k) {
                const mxArray *a = r.outputs[k].get(), *b = inputs[3 + k].get();
                check(mxGetClassID(a) == mxGetClassID(b) && mxIsComplex(a) == mxIsComplex(b) &&
                          mexhost::rows(a) == mexhost::rows(b) && mexhost::cols(a) == mexhost::cols(b),
                      name, "output " + std::to_string(k + 1) + " is not shaped like its input");
            }
            const mxArray *flag = r.outputs[4].get();
            check(mxGetClassID(flag) == mxDOUBLE_CLASS && !mxIsComplex(flag) && mexhost::rows(flag) == 1 &&
                      mexhost::cols(flag) == 1,
                  name, "flag is not a 1x1 real double");
        }
    }
    // Every normal return, a small-pivot stop included, gives back all its
    // scratch; so does "Null denominator".
    if (r.ok() || r.error == "Null denominator")
        check(r.leftblocks == 0, name, std::to_string(r.leftblocks) + " scratch blocks left");
    record(name, r);
    return r;
}

double flagof(const callresult &r) { return mxGetPr(r.outputs[4].get())[0]; }

/* --- fixed inputs ------------------------------------------------------- */

// splitmix64: the same sequence of doubles on every build.
struct sequence {
    uint64_t state;
    double next()  // in [-1, 1), exactly representable
    {
        uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1p-52 - 1.0;
    }
    cplx value(double shift = 0.0)
    {
        double re = next() + shift;
        return {re, next()};
    }
};

// Nodes of the rows in the left half-plane, of the columns in the right one,
// at least 1/4 apart, so that no denominator vanishes unless a case says so.
struct structured {
    std::vector<cplx> x, y, G, B;
    int r, rB;
};

structured draw(uint64_t seed, int nx, int ny, int r, int rB)
{
    sequence s{seed};
    structured m;
    m.r = r;
    m.rB = rB;
    for (int i = 0; i < nx; ++i) m.x.push_back({0.5 * s.next() - 0.5, s.next()});
    for (int j = 0; j < ny; ++j) m.y.push_back({0.5 * s.next() + 0.75, s.next()});
    for (int i = 0; i < nx * r; ++i) m.G.push_back(s.value());
    for (int i = 0; i < ny * rB; ++i) m.B.push_back(s.value());
    return m;
}

std::vector<array> arrays(const structured &m)
{
    std::vector<array> v;
    v.push_back(mexhost::complexvector(m.x));
    v.push_back(mexhost::complexvector(m.y));
    v.push_back(mexhost::complexmatrix(static_cast<int>(m.x.size()), m.r, m.G));
    v.push_back(mexhost::complexmatrix(static_cast<int>(m.y.size()), m.rB, m.B));
    return v;
}

/* --- the checks of the call --------------------------------------------- */

enum class form {
    plain,       // a real double scalar
    vector,      // a 1x2 real row: the value, then 7
    imaginary,   // a complex scalar: the value + 5i
    unreadable,  // a cell array, which no scalar read accepts
};

array scalarinput(double value, form f)
{
    switch (f) {
    case form::vector: return mexhost::realmatrix(1, 2, {value, 7.0});
    case form::imaginary: return mexhost::complexscalar({value, 5.0});
    case form::unreadable: return mexhost::shapedarray(mxCELL_CLASS, 1, 1, false);
    case form::plain: break;
    }
    return mexhost::realscalar(value);
}

struct gatewaycase {
    const char *name;
    int nrhs;  // the first nrhs of: mode n1 n2 x y G B pivot n3 extra
    int nlhs;
    double mode;
    form modeform;
    int realinput;      // 4..7: x, y, G or B passed as a real array; 0: none
    form ninth;         // n3
    const char *error;  // "" for a normal return, "*" for some message
    int sameas;         // a normal return gives the outputs of this mode's reference call
};

const gatewaycase gatewaycases[] = {
    // Counts, then types, each before anything is read.
    {"seven inputs, four outputs", 7, 4, 0, form::plain, 0, form::plain, inputmsg, -1},
    {"no inputs", 0, 5, 0, form::plain, 0, form::plain, inputmsg, -1},
    {"eight inputs, four outputs", 8, 4, 0, form::plain, 0, form::plain, outputmsg, -1},
    {"six outputs", 9, 6, 0, form::plain, 0, form::plain, outputmsg, -1},
    {"no outputs", 9, 0, 1, form::plain, 0, form::plain, outputmsg, -1},
    {"x real, four outputs", 9, 4, 0, form::plain, 4, form::plain, outputmsg, -1},
    {"x real", 9, 5, 0, form::plain, 4, form::plain, typemsg, -1},
    {"y real", 9, 5, 0, form::plain, 5, form::plain, typemsg, -1},
    {"G real", 9, 5, 1, form::plain, 6, form::plain, typemsg, -1},
    {"B real, mode unreadable", 9, 5, 0, form::unreadable, 7, form::plain, typemsg, -1},
    // mode rounds to nearest, halfway away from zero.
    {"mode 0.4", 8, 5, 0.4, form::plain, 0, form::plain, "", 0},
    {"mode -0.4", 8, 5, -0.4, form::plain, 0, form::plain, "", 0},
    {"mode 0.5", 9, 5, 0.5, form::plain, 0, form::plain, "", 1},
    {"mode 1.4", 9, 5, 1.4, form::plain, 0, form::plain, "", 1},
    {"mode -0.5", 9, 5, -0.5, form::plain, 0, form::plain, modemsg, -1},
    {"mode 1.5", 9, 5, 1.5, form::plain, 0, form::plain, modemsg, -1},
    {"mode 3", 9, 5, 3, form::plain, 0, form::plain, modemsg, -1},
    {"mode 3, eight inputs", 8, 5, 3, form::plain, 0, form::plain, modemsg, -1},
    {"mode -1", 9, 5, -1, form::plain, 0, form::plain, modemsg, -1},
    // Only the real part of the first element counts.
    {"mode 1 as a row [1 7]", 9, 5, 1, form::vector, 0, form::plain, "", 1},
    {"mode 0 as a row [0 7]", 8, 5, 0, form::vector, 0, form::plain, "", 0},
    {"mode 0+5i", 8, 5, 0, form::imaginary, 0, form::plain, "", 0},
    {"mode 1+5i", 9, 5, 1, form::imaginary, 0, form::plain, "", 1},
    // n3 is read in mode 1 only, and only when given; a tenth input is ignored.
    {"mode 1, ten inputs", 10, 5, 1, form::plain, 0, form::plain, "", 1},
    {"mode 0, ten inputs", 10, 5, 0, form::plain, 0, form::plain, "", 0},
    {"mode 0, n3 unreadable", 9, 5, 0, form::plain, 0, form::unreadable, "", 0},
    {"mode 1, eight inputs", 8, 5, 1, form::plain, 0, form::plain, inputmsg, -1},
    {"mode 0.5, eight inputs", 8, 5, 0.5, form::plain, 0, form::plain, inputmsg, -1},
    {"mode 1, n3 unreadable", 9, 5, 1, form::plain, 0, form::unreadable, "*", -1},
};

// mode, n1 = n2 = 1, x, y, G, B sized for either mode, pivot 1, n3 = 1, and
// a tenth input of no use; the first nrhs of them.
std::vector<array> gatewayinputs(int nrhs, double mode, form modeform, int realinput, form ninth)
{
    const structured m = draw(7, 3, 3, 2, 2);
    std::vector<array> all;
    all.push_back(scalarinput(mode, modeform));
    all.push_back(mexhost::realscalar(1));
    all.push_back(mexhost::realscalar(1));
    for (array &a : arrays(m)) all.push_back(std::move(a));
    all.push_back(mexhost::realscalar(1));
    all.push_back(scalarinput(1, ninth));
    all.push_back(mexhost::shapedarray(mxCHAR_CLASS, 1, 3, false));
    if (realinput != 0) {
        const array &c = all[realinput - 1];
        std::vector<double> re;
        for (cplx v : mexhost::values(c.get())) re.push_back(v.real());
        all[realinput - 1] = mexhost::realmatrix(mexhost::rows(c.get()), mexhost::cols(c.get()), re);
    }
    all.resize(static_cast<std::size_t>(nrhs));
    return all;
}

void gatewaychecks()
{
    // The reference calls in each mode, which the rounding cases must repeat.
    std::vector<std::vector<uint64_t>> reference[2];
    for (int mode = 0; mode < 2; ++mode) {
        const std::string name = "mode " + std::to_string(mode);
        callresult r = hostcall(name, 5, gatewayinputs(8 + mode, mode, form::plain, 0, form::plain), "");
        if (!r.ok()) return;
        reference[mode] = contents(r.outputs);
        check(flagof(r) == 0.0, name, "flag is not 0");
    }
    check(reference[0] != reference[1], "mode 0 and mode 1", "give the same outputs");

    for (const gatewaycase &c : gatewaycases) {
        callresult r =
            hostcall(c.name, c.nlhs, gatewayinputs(c.nrhs, c.mode, c.modeform, c.realinput, c.ninth), c.error);
        if (r.ok() && c.sameas >= 0)
            check(contents(r.outputs) == reference[c.sameas], c.name,
                  "outputs differ from those of mode " + std::to_string(c.sameas));
    }
}

/* --- eliminations ------------------------------------------------------- */

enum class twist {
    none,
    tinyrow,  // generators of middle row n1+2 (mode 0) scaled by 1e-30
    nodes,    // a node pair that the first entries evaluated compare made equal
};

struct elimcase {
    const char *name;
    int mode, n1, n2, n3, r, rB, pivot;
    uint64_t seed;
    twist change;
    const char *error;  // "" for a normal return
    double flag;
    bool interchanges;  // x comes back reordered (mode 0 moves nodes only by interchanges)
};

const elimcase elimcases[] = {
    // Mode 1 needs r >= n1 for a leading block -I (see minusidentity).
    {"mode 1, 1+1 by 1+1", 1, 1, 1, 1, 1, 1, 0, 11, twist::none, "", 0, false},
    {"mode 1, 4+3 by 4+5, B wider", 1, 4, 3, 5, 6, 7, 0, 12, twist::none, "", 0, false},
    {"mode 1, 12+9 by 12+7", 1, 12, 9, 7, 14, 14, 0, 13, twist::none, "", 0, false},
    {"mode 1, 25+20 by 25+30", 1, 25, 20, 30, 28, 28, 0, 14, twist::none, "", 0, false},
    {"mode 1, no block to eliminate", 1, 0, 3, 2, 2, 2, 0, 15, twist::none, "", 0, false},
    {"mode 1, no trailing rows or columns", 1, 6, 0, 0, 6, 6, 0, 16, twist::none, "", 0, false},
    {"mode 1, coinciding nodes", 1, 3, 2, 2, 3, 3, 0, 17, twist::nodes, "Null denominator", 0, false},
    {"mode 0, 2+2, no pivoting", 0, 2, 2, 0, 2, 2, 0, 21, twist::none, "", 0, false},
    {"mode 0, 2+2, pivoting", 0, 2, 2, 0, 2, 2, 1, 21, twist::none, "", 0, true},
    {"mode 0, 5+4, no pivoting", 0, 5, 4, 0, 3, 3, 0, 22, twist::none, "", 0, false},
    {"mode 0, 5+4, pivoting, B wider", 0, 5, 4, 0, 3, 5, 1, 22, twist::none, "", 0, true},
    {"mode 0, 16+12, no pivoting", 0, 16, 12, 0, 4, 4, 0, 23, twist::none, "", 0, false},
    {"mode 0, 16+12, pivoting", 0, 16, 12, 0, 4, 4, 1, 23, twist::none, "", 0, true},
    {"mode 0, no leading columns, pivoting", 0, 0, 4, 0, 2, 2, 1, 24, twist::none, "", 0, true},
    {"mode 0, no trailing columns", 0, 4, 0, 0, 2, 2, 1, 25, twist::none, "", 0, false},
    {"mode 0, tiny row, no pivoting: stop", 0, 3, 4, 0, 3, 3, 0, 26, twist::tinyrow, "", 1, false},
    {"mode 0, tiny row, pivoting: stop", 0, 3, 4, 0, 3, 3, 1, 26, twist::tinyrow, "", 1, true},
    {"mode 0, coinciding nodes", 0, 3, 2, 0, 2, 2, 1, 27, twist::nodes, "Null denominator", 0, false},
};

// Make the leading n1 x n1 block that m generates equal -I, as mode 1 takes
// it to be: row i < n1 of B is the unit row e_i, row i of G is -(x_i - y_i)
// e_i (so r >= n1).  The elimination never evaluates that block, but only
// then do the generators it returns describe C22 + C21*C12.
void minusidentity(structured &m, int n1)
{
    const int ldG = static_cast<int>(m.x.size()), ldB = static_cast<int>(m.y.size());
    for (int i = 0; i < n1; ++i) {
        for (int k = 0; k < m.r; ++k) m.G[i + k * ldG] = 0.0;
        for (int k = 0; k < m.rB; ++k) m.B[i + k * ldB] = 0.0;
        m.G[i + i * ldG] = -(m.x[i] - m.y[i]);
        m.B[i + i * ldB] = 1.0;
    }
}

// The entry (i,j) of the matrix that m generates.
cplx entry(const structured &m, int i, int j)
{
    const int ldG = static_cast<int>(m.x.size()), ldB = static_cast<int>(m.y.size());
    cplx s = 0.0;
    for (int k = 0; k < m.r; ++k) s += m.G[i + k * ldG] * std::conj(m.B[j + k * ldB]);
    return s / (m.x[i] - m.y[j]);
}

// Mode 1 against the dense route: rows n1.. and columns n1.. of the returned
// generators give C22 + C21*C12 of the input's matrix.
void densemode1(const elimcase &c, const structured &in, const callresult &r)
{
    structured out = in;
    out.x = mexhost::values(r.outputs[0].get());
    out.y = mexhost::values(r.outputs[1].get());
    out.G = mexhost::values(r.outputs[2].get());
    out.B = mexhost::values(r.outputs[3].get());
    double worst = 0.0;
    for (int k = c.n1; k < c.n1 + c.n2; ++k)
        for (int l = c.n1; l < c.n1 + c.n3; ++l) {
            cplx d = entry(in, k, l);
            double scale = std::abs(d);
            for (int i = 0; i < c.n1; ++i) {
                cplx t = entry(in, k, i) * entry(in, i, l);
                d += t;
                scale += std::abs(t);
            }
            worst = std::max(worst, std::abs(entry(out, k, l) - d) / scale);
        }
    check(worst < 1e-12, c.name, "Schur complement off the dense one by " + std::to_string(worst));
}

void eliminations()
{
    for (const elimcase &c : elimcases) {
        const int nx = c.mode == 0 ? c.n1 + 2 * c.n2 : c.n1 + c.n2;
        const int ny = c.mode == 0 ? 2 * c.n1 + c.n2 : c.n1 + c.n3;
        structured m = draw(c.seed, nx, ny, c.r, c.rB);
        if (c.mode == 1) minusidentity(m, c.n1);
        if (c.change == twist::tinyrow)
            for (int k = 0; k < c.r; ++k) m.G[c.n1 + 2 + k * nx] *= 1e-30;
        if (c.change == twist::nodes) {
            // Mode 1: row n1 against column 0, its first column entry.
            // Mode 0: middle row n1 against the first right column, in the set-up.
            if (c.mode == 1) m.x[c.n1] = m.y[0];
            else m.x[c.n1] = m.y[c.n1 + c.n2];
        }

        std::vector<array> in;
        in.push_back(mexhost::realscalar(c.mode));
        in.push_back(mexhost::realscalar(c.n1));
        in.push_back(mexhost::realscalar(c.n2));
        for (array &a : arrays(m)) in.push_back(std::move(a));
        in.push_back(mexhost::realscalar(c.pivot));
        in.push_back(mexhost::realscalar(c.n3));

        callresult r = hostcall(c.name, 5, in, c.error);
        if (!r.ok()) continue;
        check(flagof(r) == c.flag, c.name, "flag is " + std::to_string(flagof(r)));
        const bool moved = contents(r.outputs[0].get()) != contents(in[3].get());
        check(moved == c.interchanges, c.name, moved ? "x was reordered" : "x was not reordered");
        bool finite = true;
        for (const array &a : r.outputs)
            for (cplx v : mexhost::values(a.get()))
                finite = finite && std::isfinite(v.real()) && std::isfinite(v.imag());
        check(finite, c.name, "an output is not finite");
        if (c.mode == 1) densemode1(c, m, r);
    }
}

/* --- the reference results --------------------------------------------- */

void referencechecks(const std::string &path)
{
    std::vector<reference::entry> entries;
    try {
        entries = reference::read(path);
    } catch (const std::exception &e) {
        check(false, "reference file", e.what());
        return;
    }
    check(!entries.empty(), "reference file", "holds no cases");
    reference::savedenvironment saved;
    for (const char *k : sweepkernels)
        for (const reference::setting &setting : reference::pathsof(k)) {
            setting.apply();
            for (const reference::entry &e : entries) {
                const std::string name = "reference " + e.name + " with " + setting.describe();
                const reference::replayed r = reference::replay(gatewayfn, e);
                check(r.trouble.empty(), name, r.trouble);
                const std::string d = reference::difference(e, r.got);
                check(d.empty(), name, d);
            }
        }
}

// Random calls (reference::randomentry): every kernel and thread count must
// return the bits of the scalar kernel on one thread.
void pathchecks()
{
    const char *const threads[] = {"1", "2", "3", "7"};
    reference::savedenvironment saved;
    for (uint64_t seed = 1; seed <= 80; ++seed) {
        const reference::entry e = reference::randomentry(seed);
        reference::scalarpath().apply();
        const reference::replayed want = reference::replay(gatewayfn, e);
        check(want.trouble.empty(), e.name + " on the scalar path", want.trouble);
        for (const char *k : sweepkernels)
            for (const char *t : threads) {
                const reference::setting path{k, t};
                path.apply();
                const reference::replayed got = reference::replay(gatewayfn, e);
                const std::string name = e.name + " with " + path.describe();
                check(got.trouble.empty(), name, got.trouble);
                const std::string d = reference::difference(want.got, got.got);
                check(d.empty(), name, d);
            }
    }
}

/* The solver's random calls: recorded on the scalar path, and the same bits on every other. */
void solverchecks(mexhost::gateway solve)
{
    const char *const threads[] = {"1", "2", "3", "7"};
    reference::savedenvironment saved;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        const solvecases::call c = solvecases::random(seed);
        reference::scalarpath().apply();
        const solvecases::outcome want = solvecases::run(solve, c);
        check(want.leftblocks == 0, c.name, std::to_string(want.leftblocks) + " scratch blocks left");
        std::fprintf(results, "call %s\nerror %s\nidentifier %s\n", c.name.c_str(),
                     want.error.empty() ? "-" : want.error.c_str(),
                     want.identifier.empty() ? "-" : want.identifier.c_str());
        for (const cplx &v : want.z.v)
            std::fprintf(results, "%016llx %016llx\n", static_cast<unsigned long long>(bits(v.real())),
                         static_cast<unsigned long long>(bits(v.imag())));
        for (const char *k : sweepkernels)
            for (const char *t : threads) {
                const reference::setting path{k, t};
                path.apply();
                const std::string d = solvecases::difference(want, solvecases::run(solve, c));
                check(d.empty(), c.name + " with " + path.describe(), d);
            }
    }
}

/* A MEX-file's gateway, its interface tag checked. */
mexhost::gateway load(const char *path)
{
    void *module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "FAIL dlopen: %s\n", dlerror());
        return nullptr;
    }
    auto fn = reinterpret_cast<mexhost::gateway>(dlsym(module, "mexFunction"));
    auto version = reinterpret_cast<const char *(*)()>(dlsym(module, "mexVersion"));
    if (fn == nullptr || version == nullptr) {
        std::fprintf(stderr, "FAIL dlsym: mexFunction or mexVersion is not exported by %s\n", path);
        return nullptr;
    }
    check(std::strcmp(version(), "MATLAB R14 native") == 0, std::string("mexVersion of ") + path,
          std::string("returns \"") + version() + "\"");
    return fn;
}

}  // namespace

int main(int argc, char **argv)
{
    const char *const prefix = "--kernel=";
    const bool onekernel = argc > 1 && std::strncmp(argv[1], prefix, std::strlen(prefix)) == 0;
    if (onekernel ? argc != 5 : argc != 4 && argc != 5) {
        std::fprintf(stderr,
                     "usage: %s <selvane MEX-file> <cauchysolve MEX-file> <results file> [<reference file>]\n"
                     "       %s --kernel=K <selvane MEX-file> <cauchysolve MEX-file> <reference file>\n",
                     argv[0], argv[0]);
        return 2;
    }
    if (onekernel) {
        sweepkernels = {argv[1] + std::strlen(prefix)};
        ++argv;
    }
    gatewayfn = load(argv[1]);
    const mexhost::gateway solve = load(argv[2]);
    if (gatewayfn == nullptr || solve == nullptr) return 1;

    if (onekernel) {
        // The sweeps of one kernel; the solver's outcomes go nowhere.
        results = std::fopen("/dev/null", "w");
        solverchecks(solve);
        std::fclose(results);
        referencechecks(argv[3]);
        pathchecks();
    } else {
        results = std::fopen(argv[3], "w");
        if (results == nullptr) {
            std::perror(argv[3]);
            return 1;
        }
        std::fprintf(results, "mexVersion MATLAB R14 native\n");
        gatewaychecks();
        eliminations();
        solverchecks(solve);
        std::fclose(results);
        if (argc == 5) referencechecks(argv[4]);
        pathchecks();
    }

    if (failures != 0) {
        std::fprintf(stderr, "%d checks failed\n", failures);
        return 1;
    }
    return 0;
}
