/*
 * schurcmv.cpp -- mode 1, the reference (schurcmvsteps.h): one step at a
 * time, one row or column at a time.  Every other path must give its bits.
 */
#include "steps/schurcmvsteps.h"

bool schurcmvref(const mvproblem &mv, carray col, carray row)
{
    const generators &c = mv.c;
    const int32_t n1 = mv.n1, nrows = mv.n1 + mv.n2, ncols = mv.n1 + mv.n3;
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
