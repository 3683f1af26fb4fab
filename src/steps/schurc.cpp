/*
 * schurc.cpp -- mode 0, the reference: structured elimination of the leading
 * block of the working matrix M (schurcsteps.h), one row or column at a
 * time on the calling thread.  Every other path must give its bits.
 */
#include "steps/schurcsteps.h"

namespace {

/* Carried entries of the first right column, the middle diagonal zero. */
void setup(schurcstate &s)
{
    for (int32_t k = 0; k < s.n2; ++k) {
        put(s.diagtrack, k, {0.0, 0.0});
        put(s.outtrack, k, hasright(s) ? entry(s, s.n1 + k, s.n1 + s.n2) : cval{0.0, 0.0});
        s.outcol[k] = 0;
    }
    for (int32_t i = 0; i < s.n1 + s.n2; ++i) s.perm[i] = i;
}

/*
 * The pivot column of step z: pcol[z] from the top row's unit or the
 * carried diagonal, the entries of the rows below it that take part, and
 * the unit of the bottom row that joins.
 */
void pivotcolumn(schurcstate &s, int32_t z)
{
    put(s.pcol, z, pivotentry(s, z));
    const int32_t joining = lastrow(s, z);  // trailing steps: the bottom row that joins now
    const int32_t end = leading(s, z) ? s.n1 + s.n2 : joining;
    for (int32_t i = firstrow(s, z); i < end; ++i) put(s.pcol, i, entry(s, i, z));
    if (!leading(s, z)) put(s.pcol, joining, {1.0, 0.0});
}

/*
 * The pivot row of step z, with the interchange that brings the row at f
 * to z when f > z: the row at z moves to f with its carried entries, and
 * its diagonal there is evaluated before the exchange.  Nothing moves when
 * an entry met equal nodes.
 */
void pivotrowandexchange(schurcstate &s, int32_t z, int32_t f)
{
    if (f > z) {
        pivotrow(s, f, z);
        put(s.diagtrack, f - s.n1, entry(s, z, f));
        if (s.nullseen) return;
        movecarried(s, z, f);
        exchange(s, z, f);
    } else if (leading(s, z)) {
        unitrow(s, z);
    } else {
        pivotrow(s, z, z);
    }
}

/*
 * Eliminate column z with pivot p: column multipliers, carried entries and
 * rows of G below z, then row multipliers and rows of B right of z.
 */
void eliminate(schurcstate &s, int32_t z, cval p)
{
    const double w = pivrecip(p);
    const int32_t first = firstrow(s, z), last = lastrow(s, z);
    for (int32_t i = first; i <= last; ++i) {
        const cval l = cquot(at(s.pcol, i), p, w);
        put(s.pcol, i, l);
        if (i < s.n1 + s.n2) updatecarried(s, i - s.n1, l);
    }
    rowsweep<cmul, sub>(s.c.G, s.c.ldG, s.c.r, z, s.pcol, first, last);
    for (int32_t j = z + 1; j < s.ncols; ++j) updatecolumn(s, z, j, at(s.prow, j), p, w);
}

}  // namespace

schurcend schurcref(schurcstate &s)
{
    setup(s);
    double maxpiv = 0.0;
    for (int32_t z = 0; z < s.n1 + s.n2 && !s.nullseen; ++z) {
        pivotcolumn(s, z);
        if (s.nullseen) break;
        const candidate below = rangecandidate(s.pcol, firstcandidate(s, z), s.n1 + s.n2 - 1);
        pivotrowandexchange(s, z, choosepivot(s, z, &below, 1));
        if (s.nullseen) break;
        const cval p = at(s.pcol, z);
        if (!leading(s, z) && smallpivot(p, s.eps, maxpiv)) return schurcend::stopped;
        eliminate(s, z, p);
    }
    return s.nullseen ? schurcend::nulldenominator : schurcend::normal;
}
