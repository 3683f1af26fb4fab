/*
 * mx.cpp -- libmx of the stand-in host: arrays and call-scoped storage.
 *
 * An array keeps its class, its dimension vector (32-bit elements, at least
 * two) and its real and imaginary parts as separate byte buffers, column-major.
 * Blocks from mxCalloc are zero-filled and belong to the running call until
 * mxFree releases them; whatever is still held when the call ends is
 * reclaimed by the caller's side (mexhost.cpp).
 */
#include "callscope.h"
#include "mexhost.h"

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

struct mxArray_tag {
    mxClassID classid = mxDOUBLE_CLASS;
    bool complex = false;
    bool sparse = false;
    std::vector<int> dims{0, 0};
    std::vector<unsigned char> re, im;
};

namespace mexhost {
namespace detail {

callscope &scope()
{
    static callscope current;
    return current;
}

}  // namespace detail

std::size_t elementsize(mxClassID c)
{
    switch (c) {
    case mxDOUBLE_CLASS:
    case mxINT64_CLASS:
    case mxUINT64_CLASS: return 8;
    case mxSINGLE_CLASS:
    case mxINT32_CLASS:
    case mxUINT32_CLASS: return 4;
    case mxINT16_CLASS:
    case mxUINT16_CLASS:
    case mxCHAR_CLASS: return 2;
    case mxINT8_CLASS:
    case mxUINT8_CLASS:
    case mxLOGICAL_CLASS: return 1;
    default: return 0;  // cells, structs and the rest carry no numeric data here
    }
}

}  // namespace mexhost

namespace {

using mexhost::elementsize;
using mexhost::detail::scope;

std::size_t elementcount(const std::vector<int> &dims)
{
    std::size_t n = 1;
    for (int d : dims) n *= static_cast<std::size_t>(d);
    return n;
}

mxArray *track(mxArray *a)
{
    if (scope().active) scope().arrays.insert(a);
    return a;
}

template <typename T>
double first(const std::vector<unsigned char> &bytes)
{
    T v;
    std::memcpy(&v, bytes.data(), sizeof v);
    return static_cast<double>(v);
}

}  // namespace

extern "C" {

bool mxIsComplex(const mxArray *a) { return a->complex; }
bool mxIsSparse(const mxArray *a) { return a->sparse; }
mxClassID mxGetClassID(const mxArray *a) { return a->classid; }
size_t mxGetNumberOfElements(const mxArray *a) { return elementcount(a->dims); }

double *mxGetPr(const mxArray *a)
{
    return a->re.empty() ? nullptr : reinterpret_cast<double *>(const_cast<unsigned char *>(a->re.data()));
}

double *mxGetPi(const mxArray *a)
{
    return a->im.empty() ? nullptr : reinterpret_cast<double *>(const_cast<unsigned char *>(a->im.data()));
}

double mxGetScalar(const mxArray *a)
{
    if (a->re.empty()) return 0.0;
    switch (a->classid) {
    case mxDOUBLE_CLASS: return first<double>(a->re);
    case mxSINGLE_CLASS: return first<float>(a->re);
    case mxINT8_CLASS: return first<int8_t>(a->re);
    case mxUINT8_CLASS: return first<uint8_t>(a->re);
    case mxINT16_CLASS: return first<int16_t>(a->re);
    case mxUINT16_CLASS: return first<uint16_t>(a->re);
    case mxCHAR_CLASS: return first<uint16_t>(a->re);
    case mxINT32_CLASS: return first<int32_t>(a->re);
    case mxUINT32_CLASS: return first<uint32_t>(a->re);
    case mxINT64_CLASS: return first<int64_t>(a->re);
    case mxUINT64_CLASS: return first<uint64_t>(a->re);
    case mxLOGICAL_CLASS: return first<uint8_t>(a->re) != 0 ? 1.0 : 0.0;
    default: return 0.0;
    }
}

const int *mxGetDimensions_700(const mxArray *a) { return a->dims.data(); }

mxArray *mxDuplicateArray(const mxArray *a) { return track(new mxArray(*a)); }

mxArray *mxCreateNumericMatrix_700(int m, int n, mxClassID classid, mxComplexity flag)
{
    auto *a = new mxArray;
    a->classid = classid;
    a->complex = flag == mxCOMPLEX;
    a->dims = {m, n};
    std::size_t bytes = elementcount(a->dims) * elementsize(classid);
    a->re.assign(bytes, 0);
    if (a->complex) a->im.assign(bytes, 0);
    return track(a);
}

void mxDestroyArray(mxArray *a)
{
    if (a == nullptr) return;
    scope().arrays.erase(a);
    delete a;
}

void *mxCalloc(size_t n, size_t size)
{
    if (size != 0 && n > std::numeric_limits<size_t>::max() / size) mexErrMsgTxt("Out of memory");
    void *p = std::calloc(n * size == 0 ? 1 : n * size, 1);
    if (p == nullptr) mexErrMsgTxt("Out of memory");
    scope().blocks.insert(p);
    scope().log.push_back({true, n, size, p});
    return p;
}

void mxFree(void *p)
{
    if (p == nullptr) return;
    scope().blocks.erase(p);
    scope().log.push_back({false, 0, 0, p});
    std::free(p);
}

double mxGetEps(void) { return DBL_EPSILON; }

}  // extern "C"

// The caller's side builds arrays through these; they live in libmx because
// only libmx knows the array layout.
namespace mexhost {
namespace detail {

mxArray *makearray(mxClassID classid, const std::vector<int> &dims, bool complex)
{
    auto *a = new mxArray;
    a->classid = classid;
    a->complex = complex;
    a->dims = dims;
    std::size_t bytes = elementcount(dims) * elementsize(classid);
    a->re.assign(bytes, 0);
    if (complex) a->im.assign(bytes, 0);
    return track(a);
}

void setsparse(mxArray *a, bool sparse) { a->sparse = sparse; }

}  // namespace detail
}  // namespace mexhost
