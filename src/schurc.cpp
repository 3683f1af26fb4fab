/*
 * schurc.cpp -- structured elimination of the leading block of the working
 * matrix M, with optional row interchanges and a small-pivot stop.
 *
 * M has n1+2*n2 rows and 2*n1+n2 columns, grouped as
 *
 *                 left (n1)     centre (n2)        right (n1)
 *     top (n1)    I             generators         0
 *     middle (n2) generators    generators, but    generators
 *                               diagonal 0
 *     bottom (n2) 0             0 | 1 | generators generators
 *
 * where bottom row n1+n2+j is 0 left of centre column n1+j and 1 on it.  A
 * row at position i has node x[i] and generator row G(i,:); column j has
 * node y[j] and generator row B(j,:).  Entries that the displacement formula
 * does not give (the identity and zero blocks, the middle diagonal, the unit
 * entries of the bottom rows) are never evaluated: they are written straight
 * into the pivot column and row, or carried in the working state.
 *
 * The leading phase eliminates the left columns: pivot 1 from the top row,
 * or, with pivoting, a larger middle entry, whose row then swaps places with
 * the top row.  The trailing phase eliminates the centre columns with pivots
 * from the middle rows; bottom row n1+n2+m joins the elimination at step m.
 * Every step updates the generators of the rows and columns that remain, so
 * that they describe the Schur complement of the columns eliminated so far,
 * and updates the carried entries explicitly.  After both phases, bottom rows
 * of x and G and right rows of y and B generate the n2 x n1 Schur complement
 * of the leading (n1+n2) x (n1+n2) block.
 *
 * Carried entries of the middle position k (row n1+k):
 *   diagtrack[k]  its current entry in centre column n1+k;
 *   outtrack[k]   its current entry in right column n1+n2+outcol[k]: the
 *                 zero of a top row that moved there (outcol = its number),
 *                 or, for a middle row, its entry in the first right column.
 * A row whose perm entry is its own position takes its diagonal from
 * diagtrack when it becomes the pivot row; any other row its right-column
 * entry from outtrack.  Without left columns (n1 = 0) there are no right
 * columns and so no right-column entry to carry.
 *
 * The steps below, one row or column at a time, are the scalar kernel: the
 * reference.  schurcfast.cpp does the same operations on lanes and threads;
 * team.h says which of them a call takes.
 */
#include "schur.h"

#include "fastcore.h"
#include "generators.h"

namespace {

struct schurcstate {
    generators c;
    int32_t n1, n2;
    int32_t ncols;       // 2*n1+n2: columns of M
    int32_t pivot;       // nonzero: interchange rows
    int32_t *perm;       // n1+n2: the entry number of the row at each top and middle position
    carray pcol;         // n1+2*n2: pivot column by position, then the column multipliers
    carray prow;         // 2*n1+n2: pivot row by column, then the row multipliers
    carray diagtrack;    // n2
    carray outtrack;     // n2
    int32_t *outcol;     // n2
    bool nullseen;       // an entry met equal nodes: the call ends in "Null denominator"
};

/* C(i,j), noting equal nodes for the error that ends the call. */
cval entry(schurcstate &s, int32_t i, int32_t j) { return cauchyentry(s.c, i, j, s.nullseen); }

double *doubles(int32_t n) { return static_cast<double *>(mxCalloc(n, 8)); }
int32_t *integers(int32_t n) { return static_cast<int32_t *>(mxCalloc(n, 4)); }

void allocate(schurcstate &s)
{
    const int32_t n1 = s.n1, n2 = s.n2;
    s.perm = integers(n1 + n2);
    s.pcol.re = doubles(n1 + 2 * n2);
    s.pcol.im = doubles(n1 + 2 * n2);
    s.prow.re = doubles(2 * n1 + n2);
    s.prow.im = doubles(2 * n1 + n2);
    s.diagtrack.re = doubles(n2);
    s.diagtrack.im = doubles(n2);
    s.outtrack.re = doubles(n2);
    s.outtrack.im = doubles(n2);
    s.outcol = integers(n2);
}

void release(schurcstate &s)
{
    mxFree(s.perm);
    mxFree(s.pcol.re);
    mxFree(s.pcol.im);
    mxFree(s.prow.re);
    mxFree(s.prow.im);
    mxFree(s.diagtrack.re);
    mxFree(s.diagtrack.im);
    mxFree(s.outtrack.re);
    mxFree(s.outtrack.im);
    mxFree(s.outcol);
}

bool hasright(const schurcstate &s) { return s.n1 > 0; }

/* The right column whose entry outtrack[k] carries. */
int32_t rightcol(const schurcstate &s, int32_t k) { return s.n1 + s.n2 + s.outcol[k]; }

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
 * The position in first..last whose pcol entry is strictly larger in cabs1
 * than best (the magnitude at position f), the earliest on ties; f if none.
 * A NaN magnitude never wins.
 */
int32_t largest(const carray pcol, int32_t f, double best, int32_t first, int32_t last)
{
    for (int32_t i = first; i <= last; ++i) {
        double a = cabs1(at(pcol, i));
        if (a > best) {
            best = a;
            f = i;
        }
    }
    return f;
}

/*
 * The pivot row for column z, from the row at middle position pos >= z:
 * prow[z..ncols-1].  The one column that row carries rather than takes from
 * the generators is its own diagonal (a middle row that never moved) or its
 * right column (any other row).
 */
void pivotrow(schurcstate &s, int32_t pos, int32_t z)
{
    const int32_t k = pos - s.n1;
    int32_t q;
    if (s.perm[pos] == pos) {
        q = pos;
        put(s.prow, q, at(s.diagtrack, k));
    } else if (hasright(s)) {
        q = rightcol(s, k);
        put(s.prow, q, at(s.outtrack, k));
    } else {
        q = s.ncols;  // nothing carried: every entry is the generators'
    }
    for (int32_t j = z; j < q; ++j) put(s.prow, j, entry(s, pos, j));
    for (int32_t j = q + 1; j < s.ncols; ++j) put(s.prow, j, entry(s, pos, j));
}

/* Positions a and b exchange their rows: node, generators, pivot entry and number. */
void exchange(schurcstate &s, int32_t a, int32_t b)
{
    swap(s.pcol, a, b);
    swap(s.c.x, a, b);
    for (int32_t t = 0; t < s.c.r; ++t) swap(s.c.G, a + t * s.c.ldG, b + t * s.c.ldG);
    int32_t p = s.perm[a];
    s.perm[a] = s.perm[b];
    s.perm[b] = p;
}

/*
 * Divide the pivot row right of column z by the pivot, giving the row
 * multipliers v_j, and eliminate them from B: B(j,:) -= conj(v_j)*B(z,:),
 * over all rB columns.
 */
void eliminatecolumns(schurcstate &s, int32_t z, cval p, double w)
{
    for (int32_t j = z + 1; j < s.ncols; ++j) put(s.prow, j, cquot(at(s.prow, j), p, w));
    rowsweep<cmulconj, sub>(s.c.B, s.c.ldB, s.c.rB, z, s.prow, z + 1, s.ncols - 1);
}

/* The unit pivot row of top row m: 1 in column m, generator entries in the centre. */
void unitrow(schurcstate &s, int32_t m)
{
    put(s.prow, m, {1.0, 0.0});
    for (int32_t j = m + 1; j < s.n1; ++j) put(s.prow, j, {0.0, 0.0});
    for (int32_t k = 0; k < s.n2; ++k) put(s.prow, s.n1 + k, entry(s, m, s.n1 + k));
    for (int32_t j = s.n1 + s.n2; j < s.ncols; ++j) put(s.prow, j, {0.0, 0.0});
}

/*
 * Leading step m: eliminate left column m.  Returns early, having changed
 * nothing, as soon as an evaluation of the step met equal nodes.
 */
void leadingstep(schurcstate &s, int32_t m)
{
    const int32_t n1 = s.n1, n2 = s.n2;

    put(s.pcol, m, {1.0, 0.0});
    for (int32_t i = n1; i < n1 + n2; ++i) put(s.pcol, i, entry(s, i, m));
    if (s.nullseen) return;
    const int32_t f = largest(s.pcol, m, 1.0, n1, n1 + n2 - 1);

    if (s.pivot != 0 && f > m) {
        // Middle row f becomes the pivot row; top row m takes its position,
        // carrying its diagonal and its zero in right column n1+n2+m.
        const int32_t k = f - n1;
        pivotrow(s, f, m);
        put(s.diagtrack, k, entry(s, m, f));
        if (s.nullseen) return;
        put(s.outtrack, k, {0.0, 0.0});
        s.outcol[k] = m;
        exchange(s, m, f);
    } else {
        unitrow(s, m);
        if (s.nullseen) return;
    }

    const cval p = at(s.pcol, m);
    const double w = pivrecip(p);
    for (int32_t k = 0; k < n2; ++k) {
        const int32_t i = n1 + k;
        const cval l = cquot(at(s.pcol, i), p, w);
        put(s.pcol, i, l);
        sub(s.diagtrack, k, cmul(l, at(s.prow, n1 + k)));
        sub(s.outtrack, k, cmul(l, at(s.prow, rightcol(s, k))));
    }
    rowsweep<cmul, sub>(s.c.G, s.c.ldG, s.c.r, m, s.pcol, n1, n1 + n2 - 1);
    eliminatecolumns(s, m, p, w);
}

/*
 * Trailing step m: eliminate centre column z = n1+m, with bottom row
 * n1+n2+m joining.  Returns false, having changed nothing but a row
 * interchange, when the pivot is below eps times the largest of the phase;
 * false too, having changed nothing, as soon as an evaluation of the step
 * met equal nodes.
 */
bool trailingstep(schurcstate &s, int32_t m, double eps, double &maxpiv)
{
    const int32_t n1 = s.n1, n2 = s.n2;
    const int32_t z = n1 + m;
    const int32_t joining = n1 + n2 + m;

    put(s.pcol, z, at(s.diagtrack, m));
    for (int32_t i = z + 1; i < joining; ++i) put(s.pcol, i, entry(s, i, z));
    if (s.nullseen) return false;
    put(s.pcol, joining, {1.0, 0.0});
    int32_t f = z;
    if (z + 1 < n1 + n2) f = largest(s.pcol, z, cabs1(at(s.pcol, z)), z + 1, n1 + n2 - 1);

    if (s.pivot != 0 && f > z) {
        // The row at z moves to f and takes its carried entries along.
        const int32_t k = f - n1;
        pivotrow(s, f, z);
        put(s.diagtrack, k, entry(s, z, f));
        if (s.nullseen) return false;
        put(s.outtrack, k, at(s.outtrack, m));
        s.outcol[k] = s.outcol[m];
        exchange(s, z, f);
    } else {
        pivotrow(s, z, z);
        if (s.nullseen) return false;
    }

    const cval p = at(s.pcol, z);
    const double a = cabs1(p);
    if (a > maxpiv) maxpiv = a;
    if (maxpiv * eps > a) return false;

    const double w = pivrecip(p);
    for (int32_t i = z + 1; i <= joining; ++i) put(s.pcol, i, cquot(at(s.pcol, i), p, w));
    rowsweep<cmul, sub>(s.c.G, s.c.ldG, s.c.r, z, s.pcol, z + 1, joining);
    for (int32_t k = m + 1; k < n2; ++k) {
        const cval l = at(s.pcol, n1 + k);
        sub(s.diagtrack, k, cmul(l, at(s.prow, n1 + k)));
        if (hasright(s)) sub(s.outtrack, k, cmul(l, at(s.prow, rightcol(s, k))));
    }
    eliminatecolumns(s, z, p, w);
    return true;
}

}  // namespace

void schurc(int32_t n1, int32_t n2, double *xre, double *xim, double *yre, double *yim,
            double *Gre, double *Gim, double *Bre, double *Bim, const int32_t *dimsG,
            const int32_t *dimsB, int32_t pivot, double *flag)
{
    *flag = 0.0;
    const double eps = mxGetEps();

    schurcstate s{};
    s.c = makegenerators(xre, xim, yre, yim, Gre, Gim, Bre, Bim, dimsG, dimsB);
    s.n1 = n1;
    s.n2 = n2;
    s.ncols = 2 * n1 + n2;
    s.pivot = pivot;
    allocate(s);

    // Work: about two entries and two row updates per row and column of each step.
    const double lead = double(n1) + n2, work = 4.0 * lead * lead * (double(s.c.r) + 1.0);
    const corepath path = choosepath(work, int64_t(n2) + n1, lead);  // the members meet at every step
    if (path.k == kernel::scalar) {
        setup(s);
        for (int32_t m = 0; m < n1 && !s.nullseen; ++m) leadingstep(s, m);
        double maxpiv = 0.0;
        for (int32_t m = 0; m < n2 && !s.nullseen; ++m) {
            if (!trailingstep(s, m, eps, maxpiv)) {
                if (!s.nullseen) *flag = 1.0;
                break;  // the scratch storage is released on this path too
            }
        }
    } else {
        const schurcscratch w = {s.perm, s.pcol, s.prow, s.diagtrack, s.outtrack, s.outcol};
        const fastend end = schurcfast(s.c, n1, n2, pivot, eps, w, path);
        s.nullseen = end == fastend::nulldenominator;
        if (end == fastend::stopped) *flag = 1.0;
    }
    release(s);
    if (s.nullseen) nulldenominator();
}
