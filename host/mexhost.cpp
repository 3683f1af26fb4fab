/*
 * mexhost.cpp -- the caller's side of the stand-in host (see mexhost.h).
 */
#include "callscope.h"

#include <cstdlib>
#include <cstring>

namespace mexhost {

using detail::scope;

array complexmatrix(int rows, int cols, const std::vector<cplx> &v)
{
    // The buffers come back zero-filled, so a short value list leaves the remaining elements 0,
    // and values beyond rows*cols are ignored. With 0 rows or columns mxGetPr gives null, but the
    // bound is then 0 and nothing is written.
    array a(detail::makearray(mxDOUBLE_CLASS, {rows, cols}, true));
    double *re = mxGetPr(a.get()), *im = mxGetPi(a.get());
    for (std::size_t i = 0; i < v.size() && i < std::size_t(rows) * std::size_t(cols); ++i) {
        re[i] = v[i].real();
        im[i] = v[i].imag();
    }
    return a;
}

// An empty list gives a 0x1 array.
array complexvector(const std::vector<cplx> &v) { return complexmatrix(static_cast<int>(v.size()), 1, v); }

array realmatrix(int rows, int cols, const std::vector<double> &v)
{
    array a(detail::makearray(mxDOUBLE_CLASS, {rows, cols}, false));
    double *re = mxGetPr(a.get());
    for (std::size_t i = 0; i < v.size() && i < std::size_t(rows) * std::size_t(cols); ++i) re[i] = v[i];
    return a;
}

array realscalar(double value) { return realmatrix(1, 1, {value}); }

array complexscalar(cplx value) { return complexmatrix(1, 1, {value}); }

array classscalar(mxClassID classid, double value)
{
    array a(detail::makearray(classid, {1, 1}, false));
    // The pointer serves only as a raw address: each case converts to the class's own type and
    // copies exactly that many bytes. Integer casts truncate toward zero, so 2.7 is stored as 2;
    // value must fit the class's range.
    void *p = mxGetPr(a.get());
    switch (classid) {
    case mxDOUBLE_CLASS: {
        double v = value;
        std::memcpy(p, &v, sizeof v);
        break;
    }
    case mxSINGLE_CLASS: {
        float v = float(value);
        std::memcpy(p, &v, sizeof v);
        break;
    }
    case mxINT8_CLASS: {
        int8_t v = int8_t(value);
        std::memcpy(p, &v, sizeof v);
        break;
    }
    case mxUINT8_CLASS: {
        uint8_t v = uint8_t(value);
        std::memcpy(p, &v, sizeof v);
        break;
    }
    case mxINT16_CLASS: {
        int16_t v = int16_t(value);
        std::memcpy(p, &v, sizeof v);
        break;
    }
    case mxUINT16_CLASS:
    case mxCHAR_CLASS: {
        uint16_t v = uint16_t(value);
        std::memcpy(p, &v, sizeof v);
        break;
    }
    case mxINT32_CLASS: {
        int32_t v = int32_t(value);
        std::memcpy(p, &v, sizeof v);
        break;
    }
    case mxUINT32_CLASS: {
        uint32_t v = uint32_t(value);
        std::memcpy(p, &v, sizeof v);
        break;
    }
    case mxINT64_CLASS: {
        int64_t v = int64_t(value);
        std::memcpy(p, &v, sizeof v);
        break;
    }
    case mxUINT64_CLASS: {
        uint64_t v = uint64_t(value);
        std::memcpy(p, &v, sizeof v);
        break;
    }
    // Compared with zero instead of cast, so 0.4 becomes 1, not 0.
    case mxLOGICAL_CLASS: {
        uint8_t v = value != 0;
        std::memcpy(p, &v, sizeof v);
        break;
    }
    // Classes without numeric data have a null buffer, so nothing may be copied.
    default: break;
    }
    return a;
}

array shapedarray(mxClassID classid, int rows, int cols, bool complex)
{
    return array(detail::makearray(classid, {rows, cols}, complex));
}

void setsparse(mxArray *a, bool sparse) { detail::setsparse(a, sparse); }

std::vector<cplx> values(const mxArray *a)
{
    // The bytes of another class would be misread as doubles, and narrower ones overrun.
    if (mxGetClassID(a) != mxDOUBLE_CLASS) return {};
    std::size_t n = mxGetNumberOfElements(a);
    const double *re = mxGetPr(a), *im = mxGetPi(a);
    std::vector<cplx> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = cplx(re[i], im != nullptr ? im[i] : 0.0);
    return v;
}

int rows(const mxArray *a) { return mxGetDimensions_700(a)[0]; }
int cols(const mxArray *a) { return mxGetDimensions_700(a)[1]; }

namespace {

// Start a call with an empty record; end it by reclaiming what it left.
void begin()
{
    // Arrays are tracked only while a scope is active, so inputs built before this point are not
    // counted or destroyed by finish.
    scope() = detail::callscope{};
    scope().active = true;
}

void finish(callresult &r)
{
    detail::callscope &s = scope();
    s.active = false;
    // Outputs now belong to the result; left in the set, they would be counted as stray and
    // destroyed below.
    for (const array &out : r.outputs) s.arrays.erase(out.get());
    r.leftarrays = static_cast<int>(s.arrays.size());
    // Iterates over a copy because mxDestroyArray erases from s.arrays.
    for (mxArray *a : std::set<mxArray *>(s.arrays)) mxDestroyArray(a);
    r.leftblocks = static_cast<int>(s.blocks.size());
    // Uses std::free because mxFree would change s.blocks during the loop and log releases the
    // call never made.
    for (void *p : s.blocks) std::free(p);
    r.log = std::move(s.log);
    s = detail::callscope{};
}

}  // namespace

callresult call(gateway fn, int nlhs, const std::vector<const mxArray *> &inputs)
{
    callresult r;
    // At least one slot exists even for nlhs 0, since a gateway may fill the first regardless.
    std::vector<mxArray *> slots(nlhs > 0 ? nlhs : 1, nullptr);
    std::vector<const mxArray *> in(inputs);
    begin();
    try {
        fn(nlhs, slots.data(), static_cast<int>(in.size()), in.data());
    } catch (const failure &f) {
        r.raised = true;
        r.error = f.what();
        r.identifier = f.identifier;
    }
    // Requested slots are kept even when null, so positions match: nlhs 2 with only the first
    // filled gives {array, null}.
    if (r.ok()) {
        // With no output asked for, the first slot is still the caller's (MATLAB's ans).
        for (size_t i = 0; i < slots.size(); ++i)
            if (int(i) < nlhs || slots[i] != nullptr) r.outputs.emplace_back(slots[i]);
    } else {
        for (mxArray *a : slots) mxDestroyArray(a);  // MATLAB drops the outputs of a failed call
    }
    // Must follow the slot handling, which decides what finish sees as left over.
    finish(r);
    return r;
}

callresult run(const std::function<void()> &body)
{
    callresult r;
    begin();
    try {
        body();
    } catch (const failure &f) {
        r.raised = true;
        r.error = f.what();
        r.identifier = f.identifier;
    }
    // With no outputs, any array body created and did not destroy is counted and destroyed here,
    // so body must not hand one out.
    finish(r);
    return r;
}

}  // namespace mexhost
