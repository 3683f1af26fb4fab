// x = toeplitz_levinson(c, r, b): the solution of T*x = b for the Toeplitz matrix
// T = toeplitz(c, r) (first column c, first row r; r(1) is ignored and c(1)
// is the diagonal), real or complex, b n-by-k.  A plain Levinson-type
// recursion for general (nonsymmetric) Toeplitz matrices, O(n^2) time and
// O(n) scratch, single-threaded and without pivoting: the classic
// alternative to a structured or dense solver, kept here to compare with.
//
// Write t_d for the entry on diagonal d (T(i,j) = t_{i-j}: t_d = c(d+1) for
// d >= 0, t_{-d} = r(d+1)) and T_m for the leading m-by-m block, itself
// Toeplitz.  After order m the recursion holds three vectors of length m:
//
//   f  forward vector,   T_m f = e_1
//   g  backward vector,  T_m g = e_m
//   x  partial solution, T_m x = b(1:m)   (one per column of b)
//
// Order 1: f = g = 1/t_0, x = b(1)/t_0.  Order m -> m+1: padding with a
// zero gives
//
//   T_{m+1} [f; 0] = [e_1; ef],   ef = sum_j t_{m+1-j} f(j)   (row m+1 of T times [f; 0])
//   T_{m+1} [0; g] = [eb; e_m],   eb = sum_j t_{-j} g(j)      (row 1 of T times [0; g])
//
// so with d = 1 - ef*eb the new vectors are the combinations
//
//   f' = ([f; 0] - ef [0; g]) / d,   g' = ([0; g] - eb [f; 0]) / d,
//
// and the partial solution gains its new row through the new backward vector:
//
//   x' = [x; 0] + (b(m+1) - theta) g',   theta = sum_j t_{m+1-j} x(j).
//
// Each order step costs two dot products of length m (ef, eb), two updates
// of length m+1 (f', g'), and per column of b one dot product and one
// update: over the n-1 steps about (3 + k) n^2 multiply-adds in all (complex
// ones when anything is complex), no matter how T is conditioned.
//
// Breakdown.  Given T_m nonsingular, T_{m+1} is singular exactly when
// d = 0: then [f; 0] - ef [0; g] is a nonzero vector that T_{m+1} maps to
// zero, and otherwise the images of [f; 0] and [0; g] together with those of
// [T_m^-1 e_j; 0] span everything.  The recursion therefore stops, with the
// error toeplitz_levinson:breakdown, at the first leading block that is singular
// (t_0 = 0 included), even where T itself is not; a block that is merely
// ill-conditioned gives a small d and an inaccurate solution instead.  With
// no pivoting there is no way round either.
//
// Layout: split real and imaginary arrays, as the classic MEX API hands
// them over, so that every loop is a contiguous pass over doubles.  The
// dot products run over t_{m-j} for j = 0..m-1, that is backwards through c;
// a reversed copy of c makes them forward passes too.  f and g live in two
// pairs of buffers, swapped each step (the new vectors need the old ones
// whole); the g buffers carry a permanent zero in front, so that g(j-1) is
// simply gbuf[j] and the padded vectors need no extra care at either end.
//
// Build (one module file, loaded by Octave or MATLAB):
//   mkoctfile --mex -std=c++17 -O2 -ffp-contract=off -fno-fast-math -o toeplitz_levinson.mex toeplitz_levinson.cpp
#include "mex.h"

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace {

// One complex value (or, in the real recursion, only its real component).
struct value {
    double re, im;
};

// Plain product of two complex values, with no care for infinities.
inline value mul(value a, value b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }

// 1/a by Smith's scaling, so that |a|^2 never over- or underflows (a
// nearly singular leading block gives a tiny d) and a real a gives 1/a.re.
inline value inverse(value a)
{
    if (std::fabs(a.re) >= std::fabs(a.im)) {
        const double t = a.im / a.re, den = a.re + a.im * t;
        return {1.0 / den, -t / den};
    }
    const double t = a.re / a.im, den = a.re * t + a.im;
    return {t / den, -1.0 / den};
}

// sum_j a(j) b(j) over j = 0..m-1 (no conjugation).  The sums go out
// through s: returned by value, GCC 12 keeps them in memory in the loop.
template <bool Cx>
void dot(const double *ar, const double *ai, const double *br, const double *bi, std::ptrdiff_t m, value &s)
{
    double sr = 0.0, si = 0.0;
    if (Cx) {
        for (std::ptrdiff_t j = 0; j < m; ++j) {
            sr += ar[j] * br[j] - ai[j] * bi[j];
            si += ar[j] * bi[j] + ai[j] * br[j];
        }
    } else {
        for (std::ptrdiff_t j = 0; j < m; ++j) sr += ar[j] * br[j];
    }
    s.re = sr;
    s.im = si;
}

// The solver's state: a reversed copy of c, r from its second entry, and
// the two pairs of buffers for the forward and backward vectors.
template <bool Cx>
class recursion {
public:
    recursion(std::ptrdiff_t n, const double *cr, const double *ci, const double *rr, const double *ri)
        : n_(n), crev_(2 * n), r1_(2 * n), f_(2 * n, 0.0), fnew_(2 * n, 0.0), g_(2 * (n + 1), 0.0),
          gnew_(2 * (n + 1), 0.0)
    {
        for (std::ptrdiff_t k = 0; k < n; ++k) {
            crev_[k] = cr[n - 1 - k];
            crev_[n + k] = ci ? ci[n - 1 - k] : 0.0;
        }
        for (std::ptrdiff_t k = 0; k + 1 < n; ++k) {
            r1_[k] = rr[k + 1];
            r1_[n + k] = ri ? ri[k + 1] : 0.0;
        }
    }

    // Solves for the k columns of b (split parts bi null when b is real)
    // into x (xi used only when complex; x zero on entry).  Returns 0, or
    // the order of the first singular leading block.
    std::ptrdiff_t solve(const double *br, const double *bi, std::ptrdiff_t k, double *xr, double *xi)
    {
        const std::ptrdiff_t n = n_;
        if (n == 0) return 0;
        const value t0 = {crev_[n - 1], crev_[2 * n - 1]};
        if (t0.re == 0.0 && t0.im == 0.0) return 1;
        const value inv0 = inverse(t0);
        double *fr = f_.data(), *fi = fr + n, *fnr = fnew_.data(), *fni = fnr + n;
        double *gr = g_.data(), *gi = gr + (n + 1), *gnr = gnew_.data(), *gni = gnr + (n + 1);
        fr[0] = inv0.re;
        fi[0] = inv0.im;
        gr[1] = inv0.re;
        gi[1] = inv0.im;
        for (std::ptrdiff_t col = 0; col < k; ++col) {
            value b0 = {br[col * n], bi ? bi[col * n] : 0.0};
            value x0 = mul(b0, inv0);
            xr[col * n] = x0.re;
            if (Cx) xi[col * n] = x0.im;
        }
        const double *cr = crev_.data(), *ci = cr + n, *rr = r1_.data(), *ri = rr + n;
        for (std::ptrdiff_t m = 1; m < n; ++m) {
            // Row m (0-based) of T against f and x: t_{m-j} = crev[n-1-m+j].
            const double *tr = cr + (n - 1 - m), *ti = ci + (n - 1 - m);
            value ef, eb;
            dot<Cx>(tr, ti, fr, fi, m, ef);
            dot<Cx>(rr, ri, gr + 1, gi + 1, m, eb);
            const value p = mul(ef, eb);
            const value d = {1.0 - p.re, -p.im};
            if (d.re == 0.0 && d.im == 0.0) return m + 1;
            const value alpha = inverse(d);
            const value beta = mul({-ef.re, -ef.im}, alpha);
            const value gamma = mul({-eb.re, -eb.im}, alpha);
            // f' = alpha [f; 0] + beta [0; g],  g' = gamma [f; 0] + alpha [0; g],
            // over j = 0..m with f(m) = 0 (never written yet) and gbuf[0] = 0.
            if (Cx) {
                for (std::ptrdiff_t j = 0; j <= m; ++j) {
                    const double ar = fr[j], ai = fi[j], br_ = gr[j], bi_ = gi[j];
                    fnr[j] = alpha.re * ar - alpha.im * ai + beta.re * br_ - beta.im * bi_;
                    fni[j] = alpha.re * ai + alpha.im * ar + beta.re * bi_ + beta.im * br_;
                    gnr[j + 1] = gamma.re * ar - gamma.im * ai + alpha.re * br_ - alpha.im * bi_;
                    gni[j + 1] = gamma.re * ai + gamma.im * ar + alpha.re * bi_ + alpha.im * br_;
                }
            } else {
                for (std::ptrdiff_t j = 0; j <= m; ++j) {
                    const double ar = fr[j], br_ = gr[j];
                    fnr[j] = alpha.re * ar + beta.re * br_;
                    gnr[j + 1] = gamma.re * ar + alpha.re * br_;
                }
            }
            std::swap(fr, fnr);
            std::swap(fi, fni);
            std::swap(gr, gnr);
            std::swap(gi, gni);
            // Each column of x gains entry m through the new backward vector.
            for (std::ptrdiff_t col = 0; col < k; ++col) {
                double *yr = xr + col * n, *yi = Cx ? xi + col * n : nullptr;
                value theta;
                dot<Cx>(tr, ti, yr, yi, m, theta);
                const value mu = {br[col * n + m] - theta.re, (bi ? bi[col * n + m] : 0.0) - theta.im};
                const double *hr = gr + 1, *hi = gi + 1;
                if (Cx) {
                    for (std::ptrdiff_t j = 0; j <= m; ++j) {
                        yr[j] += mu.re * hr[j] - mu.im * hi[j];
                        yi[j] += mu.re * hi[j] + mu.im * hr[j];
                    }
                } else {
                    for (std::ptrdiff_t j = 0; j <= m; ++j) yr[j] += mu.re * hr[j];
                }
            }
        }
        return 0;
    }

private:
    std::ptrdiff_t n_;
    std::vector<double> crev_, r1_, f_, fnew_, g_, gnew_;
};

bool is_vector(const mxArray *a) { return mxGetNumberOfDimensions(a) == 2 && (mxGetM(a) <= 1 || mxGetN(a) <= 1); }

void check_double(const mxArray *a, const char *name)
{
    if (!mxIsDouble(a) || mxIsSparse(a))
        mexErrMsgIdAndTxt("toeplitz_levinson:badArgument", "%s must be a full double array", name);
}

// Runs the recursion in its own scope, so that its buffers are gone before
// any error leaves the gateway.
template <bool Cx>
std::ptrdiff_t run(std::ptrdiff_t n, const mxArray *c, const mxArray *r, const mxArray *b, mxArray *x)
{
    recursion<Cx> rec(n, mxGetPr(c), mxIsComplex(c) ? mxGetPi(c) : nullptr, mxGetPr(r),
                      mxIsComplex(r) ? mxGetPi(r) : nullptr);
    return rec.solve(mxGetPr(b), mxIsComplex(b) ? mxGetPi(b) : nullptr, static_cast<std::ptrdiff_t>(mxGetN(b)),
                     mxGetPr(x), Cx ? mxGetPi(x) : nullptr);
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
    if (nrhs != 3)
        mexErrMsgIdAndTxt("toeplitz_levinson:badArgument", "three arguments expected: toeplitz_levinson(c, r, b)");
    if (nlhs > 1) mexErrMsgIdAndTxt("toeplitz_levinson:badArgument", "one output at most");
    const mxArray *c = prhs[0], *r = prhs[1], *b = prhs[2];
    check_double(c, "c");
    check_double(r, "r");
    check_double(b, "b");
    if (!is_vector(c) || !is_vector(r)) mexErrMsgIdAndTxt("toeplitz_levinson:badArgument", "c and r must be vectors");
    const std::size_t n = mxGetNumberOfElements(c);
    if (mxGetNumberOfElements(r) != n)
        mexErrMsgIdAndTxt("toeplitz_levinson:badArgument", "c and r must have the same length (T is square)");
    if (mxGetNumberOfDimensions(b) != 2 || mxGetM(b) != n)
        mexErrMsgIdAndTxt("toeplitz_levinson:badArgument", "b must be a matrix with as many rows as c has entries");
    const bool cx = mxIsComplex(c) || mxIsComplex(r) || mxIsComplex(b);
    mxArray *x = mxCreateDoubleMatrix(n, mxGetN(b), cx ? mxCOMPLEX : mxREAL);
    const std::ptrdiff_t order = cx ? run<true>(n, c, r, b, x) : run<false>(n, c, r, b, x);
    if (order != 0) {
        mxDestroyArray(x);
        mexErrMsgIdAndTxt("toeplitz_levinson:breakdown",
                          "the leading %d-by-%d block of T is singular: the recursion, which does not pivot, "
                          "breaks down at order %d",
                          static_cast<int>(order), static_cast<int>(order), static_cast<int>(order));
    }
    plhs[0] = x;
}
