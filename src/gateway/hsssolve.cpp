/*
 * hsssolve.cpp -- the gateway of the MEX-file hsssolve, the hierarchical
 * route behind selvane_toeplitz (src/hss).  Internal: selvane_toeplitz
 * calls it after checking and scaling its data.
 *
 *   s = hsssolve(1, G, B, tol, leafsize, threads [, single])
 *                                          factor C, hold the factors
 *                                          (single, default 1: factored
 *                                          and solved in single precision,
 *                                          see hss.h; 0: in double)
 *   z = hsssolve(2, b)                     solve C z = b with them
 *   hsssolve(0)                            drop the factors (and K's bases
 *                                          beyond 256 MB)
 *   hsssolve(-1)                           drop the factors and K's bases
 *
 * C(i,j) = (G(i,1) conj(B(j,1)) + G(i,2) conj(B(j,2))) / (x(i) - y(j))
 * with x(i) = exp(-2 pi i (i-1)/n), y(j) = exp(-pi i (2j-1)/n), the
 * Cauchy-like form of a Toeplitz matrix of order n (see
 * selvane_toeplitz.m).  s = [singular, depth, rank, Kbytes, factorbytes,
 * reused]: singular is 1 when an elimination met an exactly zero pivot,
 * rank the largest rank of K's bases, reused 1 when K's bases were those
 * of the previous call (same n, tol and leaf size).
 *
 * What the module holds between calls, in memory of its own (freed by
 * hsssolve(-1) and when the host unloads the module): K's bases for the
 * last n, tolerance and leaf size (5 MB at n = 1e5, tolerance 1e-7), and
 * the factors of the last factorisation until hsssolve(0).
 *
 * Threads.  threads >= 1 (SELVANE_NUM_THREADS, which selvane_toeplitz
 * reads) asks for that many, at most the usable CPUs; 0 for the default,
 * one thread per 2048 unknowns, at most the idle CPUs.  The solves run on
 * the factorisation's count.  The same bits for
 * every count.  An OpenBLAS loaded into the process is held to one thread
 * of its own during the call (the blocks are small, and the team already
 * runs one node per CPU); its setting is put back before returning.
 *
 * Refusals: selvane:nargin, selvane:badArgument (wrong operation, inputs
 * not full double matrices of the right sizes, tol not in (0, 1), leaf
 * size below 8, a solve with no factors held), selvane:notFinite,
 * selvane:outOfMemory, selvane:lapack (a LAPACK routine refused its
 * arguments: a fault of the library or of this file).
 */
#include "gateway/arguments.h"
#include "hss/hss.h"
#include "routines/host.h"
#include "sharing/cpus.h"

#include <dlfcn.h>

#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace {

std::unique_ptr<kbasis> heldbasis;
/* K's bases are kept past hsssolve(0) only up to this size (they take some megabytes at n = 1e6). */
const size_t keptmost = size_t(256) << 20;
std::unique_ptr<ulvfactor> heldfactor;

/* OpenBLAS on one thread of its own for the length of a call, when it is the BLAS loaded. */
struct blasthreads {
    using getter = int (*)();
    using setter = void (*)(int);
    getter get = reinterpret_cast<getter>(dlsym(RTLD_DEFAULT, "openblas_get_num_threads"));
    setter set = reinterpret_cast<setter>(dlsym(RTLD_DEFAULT, "openblas_set_num_threads"));
    int saved = 0;
    blasthreads()
    {
        if (get && set) {
            saved = get();
            if (saved != 1) set(1);
        }
    }
    ~blasthreads()
    {
        if (get && set && saved != 1 && saved > 0) set(saved);
    }
};

int threadsfor(int n, double asked)
{
    if (asked >= 1) return int(std::min(asked, double(usablecpus())));
    const int want = std::max(1, n / 2048);
    return std::min(want, idlecpus());
}

int heldthreads = 1;

void lapackfault(int info)
{
    messagetext text;
    refusef("selvane:lapack", text, "hsssolve: a LAPACK routine refused argument %d", info);
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
    messagetext text;
    if (nrhs < 1) refuse("selvane:nargin", "hsssolve: needs an operation");
    checkarray(prhs[0], "the operation", text);
    const double op = mxGetNumberOfElements(prhs[0]) == 1 ? mxGetScalar(prhs[0]) : NAN;
    if (op == 0 || op == -1) {
        if (nrhs != 1) refuse("selvane:nargin", "hsssolve: dropping takes no more inputs");
        heldfactor.reset();
        if (op == -1 || (heldbasis && heldbasis->bytes() > keptmost)) heldbasis.reset();
        return;
    }
    if (op == 1) {
        if (nrhs != 6 && nrhs != 7)
            refuse("selvane:nargin", "hsssolve: factoring needs G, B, tol, leafsize, threads [, single]");
        for (int i = 1; i < nrhs; ++i)
            checkarray(prhs[i],
                       i == 1   ? "G"
                       : i == 2 ? "B"
                       : i == 3 ? "tol"
                       : i == 4 ? "leafsize"
                       : i == 5 ? "threads"
                                : "single",
                       text);
        if (nrhs == 7 && mxGetNumberOfElements(prhs[6]) != 1)
            refuse("selvane:badArgument", "hsssolve: single must be a scalar");
        const bool insingle = nrhs == 7 ? mxGetScalar(prhs[6]) != 0 : true;
        const mxArray *G = prhs[1], *B = prhs[2];
        const int n = rowsof(G);
        if (colsof(G) != 2 || colsof(B) != 2 || rowsof(B) != n || mxGetNumberOfElements(G) != size_t(2) * n)
            refuse("selvane:badArgument", "hsssolve: G and B must be n-by-2");
        if (mxGetNumberOfElements(prhs[3]) != 1 || mxGetNumberOfElements(prhs[4]) != 1 ||
            mxGetNumberOfElements(prhs[5]) != 1)
            refuse("selvane:badArgument", "hsssolve: tol, leafsize and threads must be scalars");
        const double asked = mxGetScalar(prhs[5]);
        if (!(asked >= 0) || asked != std::floor(asked))
            refuse("selvane:badArgument", "hsssolve: threads must be a non-negative integer");
        const double tol = mxGetScalar(prhs[3]), leaf = mxGetScalar(prhs[4]);
        if (!(tol > 0 && tol < 1)) refuse("selvane:badArgument", "hsssolve: tol must lie in (0, 1)");
        if (!(leaf >= 8 && leaf <= 65536) || leaf != std::floor(leaf))
            refuse("selvane:badArgument", "hsssolve: leafsize must be an integer from 8 to 65536");
        if (!allfinite(G) || !allfinite(B)) refuse("selvane:notFinite", "hsssolve: G and B must be finite");
        heldfactor.reset();
        const int threads = threadsfor(n, asked);
        heldthreads = threads;
        bool reused = true, nomemory = false;
        int info = 0;
        {  // nothing in this scope raises: the BLAS setting is put back and the memory freed first
            blasthreads single;
            try {
                if (!heldbasis || heldbasis->n != n || heldbasis->tol != tol || heldbasis->leafsize != int(leaf)) {
                    heldbasis.reset();
                    reused = false;
                    std::unique_ptr<kbasis> kb(new kbasis);
                    info = buildkbasis(*kb, n, tol, int(leaf), threads);
                    if (!info) heldbasis = std::move(kb);
                }
                if (!info) {
                    std::unique_ptr<ulvfactor> f(new ulvfactor);
                    info = factor(*f, *heldbasis, mxGetPr(G), imagof(G), mxGetPr(B), imagof(B), threads, insingle);
                    if (!info) heldfactor = std::move(f);
                }
            } catch (const std::bad_alloc &) {
                heldfactor.reset();
                heldbasis.reset();
                nomemory = true;
            }
        }
        if (nomemory) refuse("selvane:outOfMemory", "hsssolve: out of memory");
        if (info) lapackfault(info);
        plhs[0] = mxCreateNumericMatrix_700(1, 6, mxDOUBLE_CLASS, mxREAL);
        double *s = mxGetPr(plhs[0]);
        s[0] = heldfactor->singular;
        s[1] = heldbasis->tree.depth;
        s[2] = heldbasis->maxrank();
        s[3] = double(heldbasis->bytes());
        s[4] = double(heldfactor->bytes());
        s[5] = reused;
        (void)nlhs;
        return;
    }
    if (op == 2) {
        if (nrhs != 2) refuse("selvane:nargin", "hsssolve: solving needs b");
        checkarray(prhs[1], "b", text);
        if (!heldfactor) refuse("selvane:badArgument", "hsssolve: no factors held (factor first)");
        const int n = heldfactor->n;
        if (rowsof(prhs[1]) != n || !ismatrix(prhs[1]))
            refusef("selvane:badArgument", text, "hsssolve: b must have %d rows", n);
        if (!allfinite(prhs[1])) refuse("selvane:notFinite", "hsssolve: b must be finite");
        const int k = colsof(prhs[1]);
        const double *br = mxGetPr(prhs[1]), *bi = imagof(prhs[1]);
        plhs[0] = mxCreateNumericMatrix_700(n, k, mxDOUBLE_CLASS, mxCOMPLEX);
        int info = 0;
        bool nomemory = false;
        std::vector<cplx> z;
        {
            blasthreads single;
            try {
                z.resize(size_t(n) * k);
                for (size_t i = 0; i < z.size(); ++i) z[i] = cplx(br[i], bi ? bi[i] : 0.0);
                info = solve(*heldfactor, z.data(), k, heldthreads);
            } catch (const std::bad_alloc &) {
                nomemory = true;
            }
        }
        if (nomemory || info) std::vector<cplx>().swap(z);
        if (nomemory) refuse("selvane:outOfMemory", "hsssolve: out of memory");
        if (info) lapackfault(info);
        double *zr = mxGetPr(plhs[0]), *zi = mxGetPi(plhs[0]);
        for (size_t i = 0; i < z.size(); ++i) zr[i] = z[i].real(), zi[i] = z[i].imag();
        return;
    }
    refuse("selvane:badArgument", "hsssolve: the operation must be 1 (factor), 2 (solve), 0 or -1 (drop)");
}
