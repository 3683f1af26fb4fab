/*
 * reference.h -- the reference results: a fixed table of gateway calls and
 * the exact bits of what the scalar single-thread elimination returned for
 * each, kept in tests/support/reference.txt.
 *
 * Every kernel and every thread count must return the same bits, so the
 * unit tests, the loader programs (64- and 32-bit MEX-files) and the Octave
 * suite all replay the file's calls and compare.  The file holds each call's
 * inputs as well as its outputs, so that no reader has to reproduce the
 * generator; the generator exists to make the file (makereference).
 *
 * File format, one line each, every double as 16 hex digits of its bits:
 *
 *   case <name>
 *   call <mode> <n1> <n2> <pivot> <n3>
 *   in x|y|G|B <rows> <cols> <re> <im> <re> <im> ...   (column-major)
 *   error -            or   error <message>
 *   identifier <id>                                    (after an error only)
 *   flag <bits>                                        (normal return only)
 *   out x|y|G|B <rows> <cols> <re> <im> ...            (normal return only)
 *   end
 *
 * Lines starting with '#' are comments.
 */
#ifndef SELVANE_TESTING_REFERENCE_H
#define SELVANE_TESTING_REFERENCE_H

#include "mexhost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace reference {

using cplx = std::complex<double>;

/* A complex double matrix, column-major. */
struct block {
    int rows = 0, cols = 0;
    std::vector<cplx> v;
};

/* One gateway call and what it returned. */
struct entry {
    std::string name;
    int mode = 0, n1 = 0, n2 = 0, pivot = 0, n3 = 0;
    block in[4];             // x, y, G, B
    std::string error;       // empty on a normal return
    std::string identifier;  // the error's identifier, empty when none
    double flag = 0.0;
    block out[4];
};

/* ---- the generator of the table's inputs ---------------------------- */

/*
 * splitmix64, turned into doubles by exact operations only: every value
 * depends on the seed alone, on every compiler and platform.
 */
struct stream {
    uint64_t state;
    uint64_t bits();
    double uniform();  // k * 2^-52 - 1 for a 53-bit k: in [-1, 1), exact
    cplx point();      // real part drawn first, then the imaginary part
    int below(int n);  // in 0..n-1
};

/* How a case departs from plain random generators. */
enum class twist {
    none,
    tinyrow,      // mode 0: G of middle row n1+at scaled by 2^-100: a small pivot
    zerorow,      // mode 0: G of middle row n1+at all zero
    setupnodes,   // mode 0: x(n1+at) = y(n1+n2), met when the carried entries are set up
    pcolnodes,    // x(n1+at) = y(0): met in the first pivot column
    prownodes,    // mode 0: x(n1+at) = y(n1+n2+1), met when that row is a pivot row;
                  // mode 1: x(at) = y(n1), met in pivot row at
    bottomnodes,  // mode 0: x(n1+n2) = y(n1+1): the first bottom row in a later pivot column
    nonfinite,    // NaN and Inf in G, B and the nodes
    signedzeros,  // zeros of both signs in the nodes and generators
};

struct shape {
    const char *name;
    int mode, n1, n2, n3, r, rB, padG, padB, pivot;
    uint64_t seed;
    double midscale;  // mode 0: scale of the middle rows of G (> 1: interchanges)
    twist change;
    int at;
};

/* The fixed table of cases. */
const std::vector<shape> &table();

/* The inputs x, y, G, B of a case, from its seed alone. */
void inputs(const shape &s, block in[4]);

/* The call of a case: its name, mode, sizes, pivot switch and inputs; no results yet. */
entry callof(const shape &s);

/*
 * A random case for comparing paths, drawn from seed alone: either mode,
 * sizes around multiples of 2, 4 and 8 and of the thread counts, r = 0..8,
 * rB >= r, padded arrays, pivoting mostly on with large middle entries
 * (many interchanges), and at random a tiny middle row (a stop), a node
 * pair made equal (Null denominator wherever that pair is met, or nowhere),
 * NaN and Inf sprinkled in, zero rows of either sign.  No outputs.
 */
entry randomentry(uint64_t seed);

/* ---- host calls ------------------------------------------------------ */

mexhost::array toarray(const block &b);
block fromarray(const mxArray *a);

/* The nine gateway inputs of an entry: mode, n1, n2, x, y, G, B, pivot, n3. */
std::vector<mexhost::array> callinputs(const entry &e);

/* Fill e's error, identifier, flag and outputs from a finished call. */
void takeresult(entry &e, const mexhost::callresult &r);

/* An entry's call run again. */
struct replayed {
    entry got;            // the entry with the call's message, flag and outputs
    std::string trouble;  // "" or what the call did that no call may do
};

/*
 * Runs e's call through the gateway fn and checks what every call must
 * do: leave its inputs' bits alone, leave no array behind, return five
 * outputs shaped like the inputs and a 1x1 real flag, and keep its scratch
 * within the bound of scratch.h, all of it given back on a normal return
 * and on "Null denominator".
 */
replayed replay(mexhost::gateway fn, const entry &e);

/* ---- comparison ------------------------------------------------------ */

uint64_t bitsof(double v);

/*
 * Bitwise equality, except that any two NaNs are equal: IEEE 754 leaves
 * open which operand's payload (and sign) a NaN result carries, and
 * compilers swap the operands of commutative operations.
 */
bool samebits(double a, double b);

/* "" when got has want's size and bits (samebits); else the first difference. */
std::string difference(const char *name, const block &want, const block &got);

/* "" when got has exactly want's results; else where they first differ. */
std::string difference(const entry &want, const entry &got);

/* ---- the file -------------------------------------------------------- */

void write(const std::string &path, const std::vector<entry> &entries, const std::string &header);
/* Throws std::runtime_error on a malformed file. */
std::vector<entry> read(const std::string &path);

/* ---- the environment the core reads at each call --------------------- */

/* A value of an environment variable, or unset (nullptr). */
struct setting {
    const char *kernel;   // SELVANE_KERNEL
    const char *threads;  // SELVANE_NUM_THREADS
    std::string describe() const;
    void apply() const;
};

/*
 * The values of SELVANE_KERNEL that the sweeps take: unset, every kernel's
 * name, auto and an unknown name (which means auto).
 */
const std::vector<const char *> &kernelvalues();

/* Every kernel's name (kernels/kernelnames.h), then `also` when it is given. */
std::vector<const char *> everykernel(const char *also = nullptr);

/*
 * Why this CPU cannot run the kernel that SELVANE_KERNEL = name asks for
 * (a kernel of kernels/kernelnames.h that the CPU lacks, by the module's
 * own check of the CPU, kernels/cpu.h), or "" when it can: then a test of
 * that kernel is skipped with this note rather than run on a narrower one.
 */
std::string kernelmissing(const char *name);

/* One value of SELVANE_KERNEL with every thread count of interest (and unset). */
std::vector<setting> pathsof(const char *kernel);

/*
 * Every value of kernelvalues whose kernel this CPU runs, with every thread
 * count of interest (and unset).
 */
std::vector<setting> everypath();

/* The reference path: the scalar kernel on one thread. */
setting scalarpath();

/* Restores SELVANE_KERNEL, SELVANE_NUM_THREADS and SELVANE_CPU_WITHOUT as they were on construction. */
struct savedenvironment {
    savedenvironment();
    ~savedenvironment();
    savedenvironment(const savedenvironment &) = delete;
    savedenvironment &operator=(const savedenvironment &) = delete;

private:
    bool had[3];
    std::string value[3];
};

}  // namespace reference

#endif
