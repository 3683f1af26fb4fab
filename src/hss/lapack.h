/*
 * lapack.h -- the LAPACK and BLAS routines the hierarchical route calls,
 * with the Fortran calling convention (every argument by address, the
 * lengths of character arguments appended as hidden size_t values).  The
 * library is whatever the build links (-llapack -lblas): Octave's own in
 * an Octave build, the system's reference or optimised one elsewhere.
 */
#ifndef SELVANE_HSS_LAPACK_H
#define SELVANE_HSS_LAPACK_H

#include <complex>
#include <cstddef>

using cplx = std::complex<double>;

extern "C" {
void zgeqp3_(const int *m, const int *n, cplx *a, const int *lda, int *jpvt, cplx *tau, cplx *work, const int *lwork,
             double *rwork, int *info);
void zgeqlf_(const int *m, const int *n, cplx *a, const int *lda, cplx *tau, cplx *work, const int *lwork, int *info);
void zunmql_(const char *side, const char *trans, const int *m, const int *n, const int *k, const cplx *a,
             const int *lda, const cplx *tau, cplx *c, const int *ldc, cplx *work, const int *lwork, int *info, size_t,
             size_t);
void zgelqf_(const int *m, const int *n, cplx *a, const int *lda, cplx *tau, cplx *work, const int *lwork, int *info);
void zunmlq_(const char *side, const char *trans, const int *m, const int *n, const int *k, const cplx *a,
             const int *lda, const cplx *tau, cplx *c, const int *ldc, cplx *work, const int *lwork, int *info, size_t,
             size_t);
void zgetrf_(const int *m, const int *n, cplx *a, const int *lda, int *ipiv, int *info);
void zgetrs_(const char *trans, const int *n, const int *nrhs, const cplx *a, const int *lda, const int *ipiv, cplx *b,
             const int *ldb, int *info, size_t);
void ztrsm_(const char *side, const char *uplo, const char *transa, const char *diag, const int *m, const int *n,
            const cplx *alpha, const cplx *a, const int *lda, cplx *b, const int *ldb, size_t, size_t, size_t, size_t);
void ztrmm_(const char *side, const char *uplo, const char *transa, const char *diag, const int *m, const int *n,
            const cplx *alpha, const cplx *a, const int *lda, cplx *b, const int *ldb, size_t, size_t, size_t, size_t);
void ztrmv_(const char *uplo, const char *trans, const char *diag, const int *n, const cplx *a, const int *lda, cplx *x,
            const int *incx, size_t, size_t, size_t);
void zgemv_(const char *trans, const int *m, const int *n, const cplx *alpha, const cplx *a, const int *lda,
            const cplx *x, const int *incx, const cplx *beta, cplx *y, const int *incy, size_t);
void ztrsv_(const char *uplo, const char *trans, const char *diag, const int *n, const cplx *a, const int *lda, cplx *x,
            const int *incx, size_t, size_t, size_t);
void zgemm_(const char *transa, const char *transb, const int *m, const int *n, const int *k, const cplx *alpha,
            const cplx *a, const int *lda, const cplx *b, const int *ldb, const cplx *beta, cplx *c, const int *ldc,
            size_t, size_t);
}

/* Thin wrappers by value, so that the callers read as the mathematics. */
namespace lapack {

inline int geqp3(int m, int n, cplx *a, int lda, int *jpvt, cplx *tau, cplx *work, int lwork, double *rwork)
{
    int info = 0;
    zgeqp3_(&m, &n, a, &lda, jpvt, tau, work, &lwork, rwork, &info);
    return info;
}

inline int geqlf(int m, int n, cplx *a, int lda, cplx *tau, cplx *work, int lwork)
{
    int info = 0;
    zgeqlf_(&m, &n, a, &lda, tau, work, &lwork, &info);
    return info;
}

inline int unmql(char side, char trans, int m, int n, int k, const cplx *a, int lda, const cplx *tau, cplx *c, int ldc,
                 cplx *work, int lwork)
{
    int info = 0;
    zunmql_(&side, &trans, &m, &n, &k, a, &lda, tau, c, &ldc, work, &lwork, &info, 1, 1);
    return info;
}

inline int gelqf(int m, int n, cplx *a, int lda, cplx *tau, cplx *work, int lwork)
{
    int info = 0;
    zgelqf_(&m, &n, a, &lda, tau, work, &lwork, &info);
    return info;
}

inline int unmlq(char side, char trans, int m, int n, int k, const cplx *a, int lda, const cplx *tau, cplx *c, int ldc,
                 cplx *work, int lwork)
{
    int info = 0;
    zunmlq_(&side, &trans, &m, &n, &k, a, &lda, tau, c, &ldc, work, &lwork, &info, 1, 1);
    return info;
}

inline int getrf(int n, cplx *a, int lda, int *ipiv)
{
    int info = 0;
    zgetrf_(&n, &n, a, &lda, ipiv, &info);
    return info;
}

inline int getrs(int n, int nrhs, const cplx *a, int lda, const int *ipiv, cplx *b, int ldb)
{
    int info = 0;
    char t = 'N';
    zgetrs_(&t, &n, &nrhs, a, &lda, ipiv, b, &ldb, &info, 1);
    return info;
}

/*
 * One right-hand side goes to the level-2 routines (ztrsv, zgemv): an
 * optimised BLAS may take a lock round its level-3 buffers, which members
 * working side by side would queue on.
 */
inline void trsm(char side, char uplo, char transa, char diag, int m, int n, cplx alpha, const cplx *a, int lda,
                 cplx *b, int ldb)
{
    if (m == 0 || n == 0) return;
    if (n == 1 && side == 'L' && alpha == 1.0) {
        const int one = 1;
        ztrsv_(&uplo, &transa, &diag, &m, a, &lda, b, &one, 1, 1, 1);
        return;
    }
    ztrsm_(&side, &uplo, &transa, &diag, &m, &n, &alpha, a, &lda, b, &ldb, 1, 1, 1, 1);
}

inline void trmm(char side, char uplo, char transa, char diag, int m, int n, cplx alpha, const cplx *a, int lda,
                 cplx *b, int ldb)
{
    if (m == 0 || n == 0) return;
    if (n == 1 && side == 'L' && alpha == 1.0) {
        const int one = 1;
        ztrmv_(&uplo, &transa, &diag, &m, a, &lda, b, &one, 1, 1, 1);
        return;
    }
    ztrmm_(&side, &uplo, &transa, &diag, &m, &n, &alpha, a, &lda, b, &ldb, 1, 1, 1, 1);
}

/* c = alpha*op(a)*op(b) + beta*c; nothing when a dimension is zero (beta is then applied by the caller's choice). */
inline void gemm(char ta, char tb, int m, int n, int k, cplx alpha, const cplx *a, int lda, const cplx *b, int ldb,
                 cplx beta, cplx *c, int ldc)
{
    if (m == 0 || n == 0) return;
    if (n == 1 && tb == 'N') {
        const int one = 1;
        if (k == 0) {
            for (int i = 0; i < m; ++i) c[i] = beta == 0.0 ? cplx(0.0) : beta * c[i];
            return;
        }
        zgemv_(&ta, ta == 'N' ? &m : &k, ta == 'N' ? &k : &m, &alpha, a, &lda, b, &one, &beta, c, &one, 1);
        return;
    }
    zgemm_(&ta, &tb, &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1);
}

}  // namespace lapack

#endif
