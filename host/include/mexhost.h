/*
 * mexhost.h -- the caller's side of the stand-in host.
 *
 * Tests, examples and benchmarks use this to build input arrays, run a
 * gateway or a routine as one host call, and look at what the call left:
 * its outputs, the error it raised (message and identifier) and the scratch
 * storage it did not release.  A call ends like a call from MATLAB: an error
 * raised through mexErrMsgTxt or mexErrMsgIdAndTxt abandons it, the arrays
 * already placed in its output slots are destroyed, and every block obtained
 * from mxCalloc and not freed is reclaimed (and counted).
 */
#ifndef SELVANE_HOST_MEXHOST_H
#define SELVANE_HOST_MEXHOST_H

#include "mex.h"

#include <complex>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace mexhost {

// What mexErrMsgTxt and mexErrMsgIdAndTxt throw to abandon the current
// call: the message (what()) and the identifier, empty for mexErrMsgTxt.
struct failure : std::runtime_error {
    explicit failure(const std::string &message);
    failure(const std::string &identifier, const std::string &message);
    ~failure() override;
    std::string identifier;
};

struct arraydeleter {
    void operator()(mxArray *a) const { mxDestroyArray(a); }
};
using array = std::unique_ptr<mxArray, arraydeleter>;

using cplx = std::complex<double>;

// Complex double matrix, values in column-major order (rows*cols of them).
array complexmatrix(int rows, int cols, const std::vector<cplx> &values);
// Complex column vector.
array complexvector(const std::vector<cplx> &values);
// Real double matrix and scalar.
array realmatrix(int rows, int cols, const std::vector<double> &values);
array realscalar(double value);
// Complex double scalar.
array complexscalar(cplx value);
// A 1x1 array of any numeric or logical class holding value (converted).
array classscalar(mxClassID classid, double value);
// An array of the given class and shape with no usable data (cell, struct,
// char or an empty array), for refusing wrong kinds of input.
array shapedarray(mxClassID classid, int rows, int cols, bool complex);
// Mark an array as sparse (the stand-in keeps dense storage all the same).
void setsparse(mxArray *a, bool sparse);
// The bytes of one element of a class; 0 for classes that carry no numeric
// data (cells, structs and the rest).
std::size_t elementsize(mxClassID c);

// Values of a double array (imaginary parts zero when it is real); none for
// arrays of other classes.
std::vector<cplx> values(const mxArray *a);
int rows(const mxArray *a);
int cols(const mxArray *a);

// One entry of the host's storage log for the current call.
struct blockevent {
    bool alloc;         // true: mxCalloc, false: mxFree
    std::size_t count;  // element count (alloc only)
    std::size_t size;   // element size in bytes (alloc only)
    const void *block;
};

struct callresult {
    bool raised = false;          // the call ended in an error
    std::string error;            // the message raised, empty on a normal return
    std::string identifier;       // the identifier raised with it, empty when none
    std::vector<array> outputs;   // the filled output slots, in order
    int leftblocks = 0;           // mxCalloc blocks the call did not free
    int leftarrays = 0;           // arrays created and neither returned nor destroyed
    std::vector<blockevent> log;  // every mxCalloc and mxFree of the call
    bool ok() const { return !raised; }
};

using gateway = void (*)(int, mxArray *[], int, const mxArray *[]);

// Run a gateway as a host call with nlhs output slots and the given inputs.
callresult call(gateway fn, int nlhs, const std::vector<const mxArray *> &inputs);
// Run any piece of module code as one host call (no output slots).
callresult run(const std::function<void()> &body);

}  // namespace mexhost

#endif
