/*
 * lapack.h -- the LAPACK and BLAS routines the hierarchical route calls,
 * with the Fortran calling convention (every argument by address, the
 * lengths of character arguments appended as hidden size_t values).  The
 * library is whatever the build links (-llapack -lblas): Octave's own in
 * an Octave build, the system's reference or optimised one elsewhere.
 */
#ifndef SELVANE_HSS_LAPACK_H
#define SELVANE_HSS_LAPACK_H

#include <algorithm>
#include <complex>
#include <cstddef>

using cplx = std::complex<double>;
using cplxf = std::complex<float>;

extern "C" {
void zlaqps_(const int *m, const int *n, const int *offset, const int *nb, int *kb, cplx *a, const int *lda, int *jpvt,
             cplx *tau, double *vn1, double *vn2, cplx *auxv, cplx *f, const int *ldf);
double dznrm2_(const int *n, const cplx *x, const int *incx);
void zgetrf_(const int *m, const int *n, cplx *a, const int *lda, int *ipiv, int *info);
void zgetrs_(const char *trans, const int *n, const int *nrhs, const cplx *a, const int *lda, const int *ipiv, cplx *b,
             const int *ldb, int *info, size_t);
void ztrsm_(const char *side, const char *uplo, const char *transa, const char *diag, const int *m, const int *n,
            const cplx *alpha, const cplx *a, const int *lda, cplx *b, const int *ldb, size_t, size_t, size_t, size_t);
void zgemv_(const char *trans, const int *m, const int *n, const cplx *alpha, const cplx *a, const int *lda,
            const cplx *x, const int *incx, const cplx *beta, cplx *y, const int *incy, size_t);
void ztrsv_(const char *uplo, const char *trans, const char *diag, const int *n, const cplx *a, const int *lda, cplx *x,
            const int *incx, size_t, size_t, size_t);
void zgemm_(const char *transa, const char *transb, const int *m, const int *n, const int *k, const cplx *alpha,
            const cplx *a, const int *lda, const cplx *b, const int *ldb, const cplx *beta, cplx *c, const int *ldc,
            size_t, size_t);
void cgetrf_(const int *m, const int *n, cplxf *a, const int *lda, int *ipiv, int *info);
void zlaswp_(const int *n, cplx *a, const int *lda, const int *k1, const int *k2, const int *ipiv, const int *incx);
void claswp_(const int *n, cplxf *a, const int *lda, const int *k1, const int *k2, const int *ipiv, const int *incx);
void cgetrs_(const char *trans, const int *n, const int *nrhs, const cplxf *a, const int *lda, const int *ipiv,
             cplxf *b, const int *ldb, int *info, size_t);
void ctrsm_(const char *side, const char *uplo, const char *transa, const char *diag, const int *m, const int *n,
            const cplxf *alpha, const cplxf *a, const int *lda, cplxf *b, const int *ldb, size_t, size_t, size_t,
            size_t);
void cgemv_(const char *trans, const int *m, const int *n, const cplxf *alpha, const cplxf *a, const int *lda,
            const cplxf *x, const int *incx, const cplxf *beta, cplxf *y, const int *incy, size_t);
void ctrsv_(const char *uplo, const char *trans, const char *diag, const int *n, const cplxf *a, const int *lda,
            cplxf *x, const int *incx, size_t, size_t, size_t);
void cgemm_(const char *transa, const char *transb, const int *m, const int *n, const int *k, const cplxf *alpha,
            const cplxf *a, const int *lda, const cplxf *b, const int *ldb, const cplxf *beta, cplxf *c, const int *ldc,
            size_t, size_t);
}

/* Thin wrappers by value, so that the callers read as the mathematics. */
namespace lapack {

/*
 * nb steps of the QR with column pivoting of the m x n block a below its
 * first offset rows (LAPACK's blocked step, as geqp3 takes them), fewer
 * where a column norm must be computed afresh: returns the steps taken.
 * vn1 and vn2 hold the columns' partial and exact norms; auxv (nb) and f
 * (n x nb) are workspace.
 */
inline int laqps(int m, int n, int offset, int nb, cplx *a, int lda, int *jpvt, cplx *tau, double *vn1, double *vn2,
                 cplx *auxv, cplx *f)
{
    int kb = 0;
    const int ldf = std::max(1, n);
    zlaqps_(&m, &n, &offset, &nb, &kb, a, &lda, jpvt, tau, vn1, vn2, auxv, f, &ldf);
    return kb;
}

inline double nrm2(int n, const cplx *x)
{
    const int one = 1;
    return dznrm2_(&n, x, &one);
}

namespace raw {
inline void getrf(const int *m, const int *n, cplx *a, const int *lda, int *ipiv, int *info)
{
    zgetrf_(m, n, a, lda, ipiv, info);
}
inline void getrf(const int *m, const int *n, cplxf *a, const int *lda, int *ipiv, int *info)
{
    cgetrf_(m, n, a, lda, ipiv, info);
}
inline void laswp(const int *n, cplx *a, const int *lda, const int *k1, const int *k2, const int *ipiv, const int *inc)
{
    zlaswp_(n, a, lda, k1, k2, ipiv, inc);
}
inline void laswp(const int *n, cplxf *a, const int *lda, const int *k1, const int *k2, const int *ipiv, const int *inc)
{
    claswp_(n, a, lda, k1, k2, ipiv, inc);
}
inline void getrs(const char *t, const int *n, const int *nrhs, const cplx *a, const int *lda, const int *ipiv, cplx *b,
                  const int *ldb, int *info)
{
    zgetrs_(t, n, nrhs, a, lda, ipiv, b, ldb, info, 1);
}
inline void getrs(const char *t, const int *n, const int *nrhs, const cplxf *a, const int *lda, const int *ipiv,
                  cplxf *b, const int *ldb, int *info)
{
    cgetrs_(t, n, nrhs, a, lda, ipiv, b, ldb, info, 1);
}
inline void trsv(const char *u, const char *t, const char *d, const int *m, const cplx *a, const int *lda, cplx *b,
                 const int *inc)
{
    ztrsv_(u, t, d, m, a, lda, b, inc, 1, 1, 1);
}
inline void trsv(const char *u, const char *t, const char *d, const int *m, const cplxf *a, const int *lda, cplxf *b,
                 const int *inc)
{
    ctrsv_(u, t, d, m, a, lda, b, inc, 1, 1, 1);
}
inline void trsm(const char *sd, const char *u, const char *t, const char *d, const int *m, const int *n,
                 const cplx *al, const cplx *a, const int *lda, cplx *b, const int *ldb)
{
    ztrsm_(sd, u, t, d, m, n, al, a, lda, b, ldb, 1, 1, 1, 1);
}
inline void trsm(const char *sd, const char *u, const char *t, const char *d, const int *m, const int *n,
                 const cplxf *al, const cplxf *a, const int *lda, cplxf *b, const int *ldb)
{
    ctrsm_(sd, u, t, d, m, n, al, a, lda, b, ldb, 1, 1, 1, 1);
}
inline void gemv(const char *t, const int *m, const int *n, const cplx *al, const cplx *a, const int *lda,
                 const cplx *x, const int *incx, const cplx *be, cplx *y, const int *incy)
{
    zgemv_(t, m, n, al, a, lda, x, incx, be, y, incy, 1);
}
inline void gemv(const char *t, const int *m, const int *n, const cplxf *al, const cplxf *a, const int *lda,
                 const cplxf *x, const int *incx, const cplxf *be, cplxf *y, const int *incy)
{
    cgemv_(t, m, n, al, a, lda, x, incx, be, y, incy, 1);
}
inline void gemm(const char *ta, const char *tb, const int *m, const int *n, const int *k, const cplx *al,
                 const cplx *a, const int *lda, const cplx *b, const int *ldb, const cplx *be, cplx *c, const int *ldc)
{
    zgemm_(ta, tb, m, n, k, al, a, lda, b, ldb, be, c, ldc, 1, 1);
}
inline void gemm(const char *ta, const char *tb, const int *m, const int *n, const int *k, const cplxf *al,
                 const cplxf *a, const int *lda, const cplxf *b, const int *ldb, const cplxf *be, cplxf *c,
                 const int *ldc)
{
    cgemm_(ta, tb, m, n, k, al, a, lda, b, ldb, be, c, ldc, 1, 1);
}
}  // namespace raw

template <class S>
inline int getrf(int n, S *a, int lda, int *ipiv)
{
    int info = 0;
    raw::getrf(&n, &n, a, &lda, ipiv, &info);
    return info;
}

/* LU with partial pivoting of an m x n block. */
template <class S>
inline int getrf(int m, int n, S *a, int lda, int *ipiv)
{
    int info = 0;
    if (m == 0 || n == 0) return 0;
    raw::getrf(&m, &n, a, &lda, ipiv, &info);
    return info;
}

/* The row interchanges ipiv(1..k) of getrf applied to the n columns of a, in order. */
template <class S>
inline void laswp(int n, S *a, int lda, int k, const int *ipiv)
{
    const int one = 1;
    if (n == 0 || k == 0) return;
    raw::laswp(&n, a, &lda, &one, &k, ipiv, &one);
}

template <class S>
inline int getrs(int n, int nrhs, const S *a, int lda, const int *ipiv, S *b, int ldb)
{
    int info = 0;
    char t = 'N';
    raw::getrs(&t, &n, &nrhs, a, &lda, ipiv, b, &ldb, &info);
    return info;
}

/*
 * One right-hand side goes to the level-2 routines (trsv, gemv): an
 * optimised BLAS may take a lock round its level-3 buffers, which members
 * working side by side would queue on.
 */
template <class S>
inline void trsm(char side, char uplo, char transa, char diag, int m, int n, S alpha, const S *a, int lda, S *b,
                 int ldb)
{
    if (m == 0 || n == 0) return;
    if (n == 1 && side == 'L' && alpha == S(1)) {
        const int one = 1;
        raw::trsv(&uplo, &transa, &diag, &m, a, &lda, b, &one);
        return;
    }
    raw::trsm(&side, &uplo, &transa, &diag, &m, &n, &alpha, a, &lda, b, &ldb);
}

/* c = alpha*op(a)*op(b) + beta*c; nothing when a dimension is zero (beta is then applied by the caller's choice). */
template <class S>
inline void gemm(char ta, char tb, int m, int n, int k, S alpha, const S *a, int lda, const S *b, int ldb, S beta, S *c,
                 int ldc)
{
    if (m == 0 || n == 0) return;
    if (n == 1 && tb == 'N') {
        const int one = 1;
        if (k == 0) {
            for (int i = 0; i < m; ++i) c[i] = beta == S(0) ? S(0) : beta * c[i];
            return;
        }
        raw::gemv(&ta, ta == 'N' ? &m : &k, ta == 'N' ? &k : &m, &alpha, a, &lda, b, &one, &beta, c, &one);
        return;
    }
    raw::gemm(&ta, &tb, &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc);
}

}  // namespace lapack

#endif
