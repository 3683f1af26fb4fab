/*
 * schurcmv.cpp -- the Schur complement of a leading -I block.
 *
 * The matrix has rows 0..n1+n2-1 and columns 0..n1+n3-1; its leading n1 x n1
 * block is -I and is never evaluated.  Step i eliminates the pivot -1 at
 * (i,i).  The other entries of its row and column inside the block are zero,
 * so only the trailing rows k and columns l change, by C(k,i)*C(i,l).  On the
 * generators that is
 *
 *     G(k,:) += C(k,i) * G(i,:)          k = n1..n1+n2-1
 *     B(l,:) += conj(C(i,l)) * B(i,:)    l = n1..n1+n3-1
 *
 * with both entries taken from the generators as step i-1 left them.  After
 * n1 steps rows n1.. of G and B, with nodes x_{n1..} and y_{n1..}, generate
 * C22 + C21*C12.  Rows 0..n1-1 are never written; only the first r columns
 * of B take part.
 *
 * The steps below are the scalar kernel, the reference; schurcmvfast.cpp
 * does the same operations on lanes and threads (team.h chooses).
 */
#include "schur.h"

#include "fastcore.h"
#include "generators.h"

namespace {

/*
 * The n1 steps on the calling thread, one row or column at a time: the
 * reference for every other path.  col and row hold the pivot column and
 * row, indexed by matrix row and column.  True when an entry met equal
 * nodes; the steps stop after the one where that happened.
 */
bool stepbystep(const generators &c, int32_t n1, int32_t nrows, int32_t ncols, carray col, carray row)
{
    bool nullseen = false;
    for (int32_t i = 0; i < n1 && !nullseen; ++i) {
        for (int32_t k = n1; k < nrows; ++k) put(col, k, cauchyentry(c, k, i, nullseen));
        for (int32_t l = n1; l < ncols; ++l) put(row, l, cauchyentry(c, i, l, nullseen));
        if (nullseen) break;
        rowsweep<cmul, add>(c.G, c.ldG, c.r, i, col, n1, nrows - 1);
        rowsweep<cmulconj, add>(c.B, c.ldB, c.r, i, row, n1, ncols - 1);
    }
    return nullseen;
}

}  // namespace

void schurcmv(int32_t n1, int32_t n2, double *xre, double *xim, double *yre, double *yim,
              double *Gre, double *Gim, double *Bre, double *Bim, const int32_t *dimsG,
              const int32_t *dimsB, int32_t n3)
{
    const generators c = makegenerators(xre, xim, yre, yim, Gre, Gim, Bre, Bim, dimsG, dimsB);
    const int32_t nrows = n1 + n2;  // rows of the matrix
    const int32_t ncols = n1 + n3;  // columns of the matrix

    // Pivot column and pivot row, indexed by matrix row and column; only
    // positions n1 and up are used.
    carray col = {static_cast<double *>(mxCalloc(nrows, 8)), static_cast<double *>(mxCalloc(nrows, 8))};
    carray row = {static_cast<double *>(mxCalloc(ncols, 8)), static_cast<double *>(mxCalloc(ncols, 8))};

    const double work = double(n1) * (double(n2) + double(n3)) * (double(c.r) + 1.0);
    const corepath path = choosepath(work, int64_t(n2) + n3, 0.0);  // the members meet only at the end
    const bool nullseen = path.k == kernel::scalar ? stepbystep(c, n1, nrows, ncols, col, row)
                                                   : schurcmvfast(c, n1, n2, n3, path);

    mxFree(col.re);
    mxFree(col.im);
    mxFree(row.re);
    mxFree(row.im);
    if (nullseen) nulldenominator();
}
