/*
 * schurcmv.cpp -- mode 1 (schurcmvsteps.h): a run of its rows and columns
 * through every step, and the reference, which runs all of them on the
 * calling thread with the scalar routines.  Every other path must give its
 * bits.
 */
#include "steps/schurcmvsteps.h"

#include <algorithm>

bool mvitems(const mvproblem &mv, const kernelset &k, int32_t lo, int32_t hi)
{
    const int32_t rlo = std::min(lo, mv.n2), rhi = std::min(hi, mv.n2);
    const int32_t clo = std::max(lo, mv.n2) - mv.n2, chi = std::max(hi, mv.n2) - mv.n2;
    bool zero = false;
    if (rlo < rhi) zero |= k.mvrange(mv.c, mv.n1, mv.n1 + rlo, mv.n1 + rhi, mvside::rows);
    if (clo < chi) zero |= k.mvrange(mv.c, mv.n1, mv.n1 + clo, mv.n1 + chi, mvside::columns);
    return zero;
}

bool schurcmvref(const mvproblem &mv) { return mv.n1 > 0 && mvitems(mv, scalarkernels, 0, mv.n2 + mv.n3); }
