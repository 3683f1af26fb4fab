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
void cgeqlf_(const int *m, const int *n, cplxf *a, const int *lda, cplxf *tau, cplxf *work, const int *lwork,
             int *info);
void cunmql_(const char *side, const char *trans, const int *m, const int *n, const int *k, const cplxf *a,
             const int *lda, const cplxf *tau, cplxf *c, const int *ldc, cplxf *work, const int *lwork, int *info,
             size_t, size_t);
void cgelqf_(const int *m, const int *n, cplxf *a, const int *lda, cplxf *tau, cplxf *work, const int *lwork,
             int *info);
void cunmlq_(const char *side, const char *trans, const int *m, const int *n, const int *k, const cplxf *a,
             const int *lda, const cplxf *tau, cplxf *c, const int *ldc, cplxf *work, const int *lwork, int *info,
             size_t, size_t);
void cgetrf_(const int *m, const int *n, cplxf *a, const int *lda, int *ipiv, int *info);
void cgetrs_(const char *trans, const int *n, const int *nrhs, const cplxf *a, const int *lda, const int *ipiv,
             cplxf *b, const int *ldb, int *info, size_t);
void ctrsm_(const char *side, const char *uplo, const char *transa, const char *diag, const int *m, const int *n,
            const cplxf *alpha, const cplxf *a, const int *lda, cplxf *b, const int *ldb, size_t, size_t, size_t,
            size_t);
void ctrmm_(const char *side, const char *uplo, const char *transa, const char *diag, const int *m, const int *n,
            const cplxf *alpha, const cplxf *a, const int *lda, cplxf *b, const int *ldb, size_t, size_t, size_t,
            size_t);
void ctrmv_(const char *uplo, const char *trans, const char *diag, const int *n, const cplxf *a, const int *lda,
            cplxf *x, const int *incx, size_t, size_t, size_t);
void cgemv_(const char *trans, const int *m, const int *n, const cplxf *alpha, const cplxf *a, const int *lda,
            const cplxf *x, const int *incx, const cplxf *beta, cplxf *y, const int *incy, size_t);
void ctrsv_(const char *uplo, const char *trans, const char *diag, const int *n, const cplxf *a, const int *lda,
            cplxf *x, const int *incx, size_t, size_t, size_t);
void cgemm_(const char *transa, const char *transb, const int *m, const int *n, const int *k, const cplxf *alpha,
            const cplxf *a, const int *lda, const cplxf *b, const int *ldb, const cplxf *beta, cplxf *c, const int *ldc,
            size_t, size_t);
void zgeqrt_(const int *m, const int *n, const int *nb, cplx *a, const int *lda, cplx *t, const int *ldt, cplx *work,
             int *info);
void cgeqrt_(const int *m, const int *n, const int *nb, cplxf *a, const int *lda, cplxf *t, const int *ldt, cplxf *work,
             int *info);
void zgelqt_(const int *m, const int *n, const int *mb, cplx *a, const int *lda, cplx *t, const int *ldt, cplx *work,
             int *info);
void cgelqt_(const int *m, const int *n, const int *mb, cplxf *a, const int *lda, cplxf *t, const int *ldt, cplxf *work,
             int *info);
void zgemqrt_(const char *side, const char *trans, const int *m, const int *n, const int *k, const int *nb,
              const cplx *v, const int *ldv, const cplx *t, const int *ldt, cplx *c, const int *ldc, cplx *work,
              int *info, size_t, size_t);
void cgemqrt_(const char *side, const char *trans, const int *m, const int *n, const int *k, const int *nb,
              const cplxf *v, const int *ldv, const cplxf *t, const int *ldt, cplxf *c, const int *ldc, cplxf *work,
              int *info, size_t, size_t);
void zgemlqt_(const char *side, const char *trans, const int *m, const int *n, const int *k, const int *mb,
              const cplx *v, const int *ldv, const cplx *t, const int *ldt, cplx *c, const int *ldc, cplx *work,
              int *info, size_t, size_t);
void cgemlqt_(const char *side, const char *trans, const int *m, const int *n, const int *k, const int *mb,
              const cplxf *v, const int *ldv, const cplxf *t, const int *ldt, cplxf *c, const int *ldc, cplxf *work,
              int *info, size_t, size_t);
}

/* Thin wrappers by value, so that the callers read as the mathematics. */
namespace lapack {

inline int geqp3(int m, int n, cplx *a, int lda, int *jpvt, cplx *tau, cplx *work, int lwork, double *rwork)
{
    int info = 0;
    zgeqp3_(&m, &n, a, &lda, jpvt, tau, work, &lwork, rwork, &info);
    return info;
}

namespace raw {
inline void geqlf(const int *m, const int *n, cplx *a, const int *lda, cplx *tau, cplx *work, const int *lwork,
                  int *info)
{
    zgeqlf_(m, n, a, lda, tau, work, lwork, info);
}
inline void geqlf(const int *m, const int *n, cplxf *a, const int *lda, cplxf *tau, cplxf *work, const int *lwork,
                  int *info)
{
    cgeqlf_(m, n, a, lda, tau, work, lwork, info);
}
inline void gelqf(const int *m, const int *n, cplx *a, const int *lda, cplx *tau, cplx *work, const int *lwork,
                  int *info)
{
    zgelqf_(m, n, a, lda, tau, work, lwork, info);
}
inline void gelqf(const int *m, const int *n, cplxf *a, const int *lda, cplxf *tau, cplxf *work, const int *lwork,
                  int *info)
{
    cgelqf_(m, n, a, lda, tau, work, lwork, info);
}
inline void unmql(const char *side, const char *trans, const int *m, const int *n, const int *k, const cplx *a,
                  const int *lda, const cplx *tau, cplx *c, const int *ldc, cplx *work, const int *lwork, int *info)
{
    zunmql_(side, trans, m, n, k, a, lda, tau, c, ldc, work, lwork, info, 1, 1);
}
inline void unmql(const char *side, const char *trans, const int *m, const int *n, const int *k, const cplxf *a,
                  const int *lda, const cplxf *tau, cplxf *c, const int *ldc, cplxf *work, const int *lwork, int *info)
{
    cunmql_(side, trans, m, n, k, a, lda, tau, c, ldc, work, lwork, info, 1, 1);
}
inline void unmlq(const char *side, const char *trans, const int *m, const int *n, const int *k, const cplx *a,
                  const int *lda, const cplx *tau, cplx *c, const int *ldc, cplx *work, const int *lwork, int *info)
{
    zunmlq_(side, trans, m, n, k, a, lda, tau, c, ldc, work, lwork, info, 1, 1);
}
inline void unmlq(const char *side, const char *trans, const int *m, const int *n, const int *k, const cplxf *a,
                  const int *lda, const cplxf *tau, cplxf *c, const int *ldc, cplxf *work, const int *lwork, int *info)
{
    cunmlq_(side, trans, m, n, k, a, lda, tau, c, ldc, work, lwork, info, 1, 1);
}
inline void getrf(const int *n, cplx *a, const int *lda, int *ipiv, int *info) { zgetrf_(n, n, a, lda, ipiv, info); }
inline void getrf(const int *n, cplxf *a, const int *lda, int *ipiv, int *info) { cgetrf_(n, n, a, lda, ipiv, info); }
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
inline void trmv(const char *u, const char *t, const char *d, const int *m, const cplx *a, const int *lda, cplx *b,
                 const int *inc)
{
    ztrmv_(u, t, d, m, a, lda, b, inc, 1, 1, 1);
}
inline void trmv(const char *u, const char *t, const char *d, const int *m, const cplxf *a, const int *lda, cplxf *b,
                 const int *inc)
{
    ctrmv_(u, t, d, m, a, lda, b, inc, 1, 1, 1);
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
inline void trmm(const char *sd, const char *u, const char *t, const char *d, const int *m, const int *n,
                 const cplx *al, const cplx *a, const int *lda, cplx *b, const int *ldb)
{
    ztrmm_(sd, u, t, d, m, n, al, a, lda, b, ldb, 1, 1, 1, 1);
}
inline void trmm(const char *sd, const char *u, const char *t, const char *d, const int *m, const int *n,
                 const cplxf *al, const cplxf *a, const int *lda, cplxf *b, const int *ldb)
{
    ctrmm_(sd, u, t, d, m, n, al, a, lda, b, ldb, 1, 1, 1, 1);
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
inline void geqrt(const int *m, const int *n, const int *nb, cplx *a, const int *lda, cplx *t, const int *ldt,
                  cplx *work, int *info)
{
    zgeqrt_(m, n, nb, a, lda, t, ldt, work, info);
}
inline void geqrt(const int *m, const int *n, const int *nb, cplxf *a, const int *lda, cplxf *t, const int *ldt,
                  cplxf *work, int *info)
{
    cgeqrt_(m, n, nb, a, lda, t, ldt, work, info);
}
inline void gelqt(const int *m, const int *n, const int *mb, cplx *a, const int *lda, cplx *t, const int *ldt,
                  cplx *work, int *info)
{
    zgelqt_(m, n, mb, a, lda, t, ldt, work, info);
}
inline void gelqt(const int *m, const int *n, const int *mb, cplxf *a, const int *lda, cplxf *t, const int *ldt,
                  cplxf *work, int *info)
{
    cgelqt_(m, n, mb, a, lda, t, ldt, work, info);
}
inline void gemqrt(const char *sd, const char *tr, const int *m, const int *n, const int *k, const int *nb,
                   const cplx *v, const int *ldv, const cplx *t, const int *ldt, cplx *c, const int *ldc, cplx *work,
                   int *info)
{
    zgemqrt_(sd, tr, m, n, k, nb, v, ldv, t, ldt, c, ldc, work, info, 1, 1);
}
inline void gemqrt(const char *sd, const char *tr, const int *m, const int *n, const int *k, const int *nb,
                   const cplxf *v, const int *ldv, const cplxf *t, const int *ldt, cplxf *c, const int *ldc,
                   cplxf *work, int *info)
{
    cgemqrt_(sd, tr, m, n, k, nb, v, ldv, t, ldt, c, ldc, work, info, 1, 1);
}
inline void gemlqt(const char *sd, const char *tr, const int *m, const int *n, const int *k, const int *mb,
                   const cplx *v, const int *ldv, const cplx *t, const int *ldt, cplx *c, const int *ldc, cplx *work,
                   int *info)
{
    zgemlqt_(sd, tr, m, n, k, mb, v, ldv, t, ldt, c, ldc, work, info, 1, 1);
}
inline void gemlqt(const char *sd, const char *tr, const int *m, const int *n, const int *k, const int *mb,
                   const cplxf *v, const int *ldv, const cplxf *t, const int *ldt, cplxf *c, const int *ldc,
                   cplxf *work, int *info)
{
    cgemlqt_(sd, tr, m, n, k, mb, v, ldv, t, ldt, c, ldc, work, info, 1, 1);
}
}  // namespace raw

/*
 * QR and LQ with their block reflectors' triangular factors T (kept, so
 * that a block of reflectors is applied by products, never formed again),
 * in blocks of at most `panel` reflectors: the nodes' blocks are some
 * dozens wide, where blocks of 16 measured faster than LAPACK's recursive
 * panel (one block of all) and than its unblocked path.  T is nb x k
 * (leading dimension at least nb = min(k, panel)).  Workspace: nb times
 * the other dimension of c (geqrt, gelqt: nb times the columns, rows of a).
 */
const int panel = 16;

template <class S>
inline int geqrt(int m, int n, S *a, int lda, S *t, int ldt, S *work)
{
    int info = 0, nb = std::max(1, std::min({m, n, panel}));
    raw::geqrt(&m, &n, &nb, a, &lda, t, &ldt, work, &info);
    return info;
}

template <class S>
inline int gelqt(int m, int n, S *a, int lda, S *t, int ldt, S *work)
{
    int info = 0, mb = std::max(1, std::min({m, n, panel}));
    raw::gelqt(&m, &n, &mb, a, &lda, t, &ldt, work, &info);
    return info;
}

template <class S>
inline int gemqrt(char side, char trans, int m, int n, int k, const S *v, int ldv, const S *t, int ldt, S *c, int ldc,
                  S *work)
{
    int info = 0, nb = std::max(1, std::min(k, panel));
    if (m == 0 || n == 0 || k == 0) return 0;
    raw::gemqrt(&side, &trans, &m, &n, &k, &nb, v, &ldv, t, &ldt, c, &ldc, work, &info);
    return info;
}

template <class S>
inline int gemlqt(char side, char trans, int m, int n, int k, const S *v, int ldv, const S *t, int ldt, S *c, int ldc,
                  S *work)
{
    int info = 0, mb = std::max(1, std::min(k, panel));
    if (m == 0 || n == 0 || k == 0) return 0;
    raw::gemlqt(&side, &trans, &m, &n, &k, &mb, v, &ldv, t, &ldt, c, &ldc, work, &info);
    return info;
}

template <class S>
inline int geqlf(int m, int n, S *a, int lda, S *tau, S *work, int lwork)
{
    int info = 0;
    raw::geqlf(&m, &n, a, &lda, tau, work, &lwork, &info);
    return info;
}

template <class S>
inline int unmql(char side, char trans, int m, int n, int k, const S *a, int lda, const S *tau, S *c, int ldc, S *work,
                 int lwork)
{
    int info = 0;
    raw::unmql(&side, &trans, &m, &n, &k, a, &lda, tau, c, &ldc, work, &lwork, &info);
    return info;
}

template <class S>
inline int gelqf(int m, int n, S *a, int lda, S *tau, S *work, int lwork)
{
    int info = 0;
    raw::gelqf(&m, &n, a, &lda, tau, work, &lwork, &info);
    return info;
}

template <class S>
inline int unmlq(char side, char trans, int m, int n, int k, const S *a, int lda, const S *tau, S *c, int ldc, S *work,
                 int lwork)
{
    int info = 0;
    raw::unmlq(&side, &trans, &m, &n, &k, a, &lda, tau, c, &ldc, work, &lwork, &info);
    return info;
}

template <class S>
inline int getrf(int n, S *a, int lda, int *ipiv)
{
    int info = 0;
    raw::getrf(&n, a, &lda, ipiv, &info);
    return info;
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

template <class S>
inline void trmm(char side, char uplo, char transa, char diag, int m, int n, S alpha, const S *a, int lda, S *b,
                 int ldb)
{
    if (m == 0 || n == 0) return;
    if (n == 1 && side == 'L' && alpha == S(1)) {
        const int one = 1;
        raw::trmv(&uplo, &transa, &diag, &m, a, &lda, b, &one);
        return;
    }
    raw::trmm(&side, &uplo, &transa, &diag, &m, &n, &alpha, a, &lda, b, &ldb);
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
