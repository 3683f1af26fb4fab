/*
 * schurcfast.cpp -- mode 0 on lanes and threads.
 *
 * The steps are those of schurc.cpp, element by element the same
 * operations in the same order; what changes is how the work of a step is
 * cut up and when it is done.
 *
 * Ownership.  A step's work is a set of rows (multipliers, generator updates
 * of G) and a set of columns (pivot row entries, updates of B).  The middle
 * positions still in play are shared out among the members of the team in
 * contiguous pieces, each member taking the middle rows n1+k and the centre
 * columns n1+k of the same k; the bottom rows in play, the right columns and
 * (in the leading phase) the left columns are shared out on their own.  So
 * every member has about the same work at every step, a member's rows move
 * to a neighbour only one at a time as the pieces slide, and the carried
 * diagonal entry of a middle row (diagtrack, which needs the row's
 * multiplier and the pivot row's entry in its centre column) is one member's
 * business.
 *
 * One meeting per step.  The pivot search needs the whole pivot column, so
 * the members meet once per step, after the pivot column is complete.  To
 * need no other meeting:
 *   - the pivot column of step z+1 is evaluated in the same pass as the
 *     updates of step z, row by row, right after the row's generators are
 *     updated (it needs B row z+1 as step z leaves it: every member forms
 *     that one row privately, with the same operations as its owner);
 *   - the pivot row entries of step z are evaluated in the same pass as the
 *     updates of B, column by column;
 *   - everything the members must read of a row that another member may
 *     change in the same pass is published before the meeting, in records:
 *     the row at the next pivot position, each member's best candidate for
 *     the next pivot (with its generators, node and carried entries), and
 *     B row z+2 as step z leaves it.  Records, pivot rows and error flags
 *     alternate between two copies by the parity of the step, so that a
 *     member that runs ahead never overwrites what a slower one still reads;
 *   - the update of outtrack by step z needs the pivot row entry in a right
 *     column that another member evaluates in the same pass, so it is
 *     applied in the pass of step z+1 (from the multiplier kept in lm and
 *     the right-column part of the pivot row, kept in two copies); a
 *     record carries the value still owing that update, and whoever reads
 *     it applies it.
 * Every member then takes each step's decisions (pivot, interchange,
 * small-pivot stop, "Null denominator" seen) from the same published data,
 * so all come to the same decision at the same step.
 *
 * Interchanges.  The member that owns position f writes the row coming from
 * z there; member 0 writes the pivot row into position z.  Neither row is
 * read from the arrays during that pass: readers use the records.
 *
 * Errors and stops.  Whether an entry meets equal nodes depends on the
 * nodes alone.  The entries of a step's pivot row are therefore checked
 * before the step changes anything, through an index of the column nodes
 * (every member finds the same answer), and a step that would meet equal
 * nodes there ends the elimination where the scalar step raises.  The
 * pivot column entries of step z+1, evaluated in the pass of step z, are
 * met after step z's updates, as in the scalar order; a zero denominator
 * among them is recorded, and the members stop at the next meeting.  So
 * the fast path ends in "Null denominator" exactly when the scalar path
 * does, with the outputs as the scalar path leaves them, and the calling
 * thread raises after the join.  A small-pivot stop is decided before the
 * step changes anything too; the calling thread then makes the step's row
 * interchange, as the scalar step does before its test.
 */
#include "fastcore.h"

#include "lanes.h"
#include "nodeindex.h"

#include <algorithm>
#include <atomic>

namespace {

/* ------------------------------------------------------------------ */
/* The shared state                                                    */

/* A row as a pass left it, for the members of the next pass to read. */
struct rowrecord {
    cval val;        // a candidate's entry in the next pivot column
    double mag;      // its cabs1; -Inf when the member had no candidate
    int32_t idx;     // its position; -1 for none
    int32_t perm;    // perm at that position
    cval x;          // its node
    cval diag;       // diagtrack of its middle position, current
    cval out;        // outtrack, still owing the update of the pass that published it
    cval lm;         // its multiplier in that pass, which that update needs
    int32_t outcol;  // outcol of its middle position
    double *Gre;     // its generators, r of them
    double *Gim;
};

const int recordbytes = 128;  // a record and its padding: two cache lines
static_assert(sizeof(rowrecord) <= recordbytes, "a record fits its slot");

struct schurcteam {
    generators c;
    int32_t n1, n2, ncols, pivot;
    double eps;
    bool hasright;  // n1 > 0: there are right columns, and outtrack means something

    // The working state of schurc, and the buffers of the fast path.
    int32_t *perm;
    carray pcol;
    carray prow;         // the pivot row, unnormalised, in the left and centre columns
    carray rightrow[2];  // its right-column part, by parity of the step, indexed from column n1+n2
    carray diagtrack, outtrack;
    int32_t *outcol;
    carray lm;  // per middle position: its multiplier in the last step
    nodeindex cols;  // the column nodes y

    unsigned char *records;  // zrec[2], then cand[2][maxmembers], recordbytes each
    int maxmembers;
    double *bnre[2], *bnim[2];  // B row z+2 as step z leaves it (first r columns), by parity of z+1
    double *bzstore;            // per member: B row z+1 as step z leaves it (first r columns)
    int32_t bzstride;

    teambarrier bar;
    std::atomic<bool> nullseen[2];  // set in the pass of step z for the meeting before z+1, by its parity

    // How the elimination ended early, as member 0 saw it.
    bool failed, stopped;
    int32_t stopz, stopf;
    bool stopexch;
};

/* zrec: the row at position z, as the pass of step z-1 (or the set-up) left it. */
rowrecord &zrec(const schurcteam &s, int32_t z)
{
    return *reinterpret_cast<rowrecord *>(s.records + (z & 1) * recordbytes);
}

/* cand: member t's best candidate for the pivot of step z. */
rowrecord &cand(const schurcteam &s, int32_t z, int t)
{
    return *reinterpret_cast<rowrecord *>(s.records + (2 + (z & 1) * s.maxmembers + t) * recordbytes);
}

/* What every member knows of step z once it has taken the step's decisions. */
struct pivotstep {
    int32_t z;
    bool lead;        // a leading step (z < n1)
    int32_t m;        // its number within its phase
    bool pending;     // records and outtrack still owe the update of step z-1 (z > 0)
    const rowrecord *zr;  // the row at position z
    const rowrecord *pr;  // the pivot row: zr, or the winning candidate
    bool exch;        // rows z and f are interchanged
    int32_t f;
    cval d0;          // pcol[z] before any interchange: 1, or diagtrack[m]
    cval p;           // the pivot
    double w;         // pivrecip(p)
    bool unit;        // the unit pivot row of a top row (leading step, no interchange)
    int32_t q;        // the column whose pivot row entry is carried (ncols: none)
    cval cv;          // that carried entry
    carray rcur;      // this step's pivot row in the right columns
    carray rprev;     // the last step's
    bool next;        // a step z+1 follows
    bool searchnext;  // and searches for its pivot
    cval y1;          // node of column z+1
    double *bzre, *bzim;  // B row z+1 as this step leaves it, this member's copy
};

enum class decision { go, stop, fail };

/* Positions lo..hi-1 shared out to member t of T in pieces of whole vectors. */
struct piece {
    int32_t lo, hi;
};

piece share(int32_t lo, int32_t hi, int t, int T, int W)
{
    if (hi <= lo) return {lo, lo};
    const int64_t n = hi - lo;
    auto cut = [&](int u) { return u >= T ? hi : lo + int32_t(n * u / T / W * W); };
    return {cut(t), cut(t + 1)};
}

bool inside(piece p, int32_t i) { return p.lo <= i && i < p.hi; }

/* outtrack of a record with the update it still owes applied. */
cval settledout(const schurcteam &s, const pivotstep &c, const rowrecord &rec)
{
    if (!c.pending || !s.hasright) return rec.out;
    return minus(rec.out, cmul(rec.lm, at(c.rprev, rec.outcol)));
}

/* Copy row i of the arrays into a record. */
void record(const schurcteam &s, rowrecord &rec, int32_t i)
{
    for (int32_t t = 0; t < s.c.r; ++t) {
        rec.Gre[t] = s.c.G.re[i + t * s.c.ldG];
        rec.Gim[t] = s.c.G.im[i + t * s.c.ldG];
    }
    rec.x = at(s.c.x, i);
    rec.perm = s.perm[i];
    rec.idx = i;
    if (i >= s.n1 && i < s.n1 + s.n2) {
        const int32_t k = i - s.n1;
        rec.diag = at(s.diagtrack, k);
        rec.out = at(s.outtrack, k);
        rec.lm = at(s.lm, k);
        rec.outcol = s.outcol[k];
    }
}

/* C(row of rec, j) with B row j given by bre, bim (stride ld); its denominator is known not to be zero. */
cval recordentry(const schurcteam &s, const rowrecord &rec, const double *bre, const double *bim, int32_t ld, cval y)
{
    cval sum = {0.0, 0.0};
    for (int32_t t = 0; t < s.c.r; ++t) sum = dotstep(sum, cval{rec.Gre[t], rec.Gim[t]}, cval{bre[t * ld], bim[t * ld]});
    const cval d = minus(rec.x, y);
    return cquot(sum, d, pivrecip(d));
}

/* ------------------------------------------------------------------ */
/* The set-up, and the pivot column of step 0                          */

void setup(schurcteam &s, int t, int T, int W)
{
    const int32_t n1 = s.n1, n2 = s.n2;
    bool zero = false;
    lanebest<double> best = nobest<double>();
    const bool search = s.pivot != 0 && (n1 > 0 || 1 < n2);
    const piece mid = share(0, n2, t, T, W);
    for (int32_t k = mid.lo; k < mid.hi; ++k) {
        const int32_t i = n1 + k;
        put(s.outtrack, k, s.hasright ? cauchyentry(s.c, i, n1 + n2, zero) : cval{0.0, 0.0});
        s.perm[i] = i;
    }
    for (int32_t k = mid.lo; k < mid.hi; ++k) {
        const int32_t i = n1 + k;
        if (i == 0) {
            record(s, zrec(s, 0), 0);  // n1 = 0: middle row 0 is the first pivot row
            continue;
        }
        const cval e = cauchyentry(s.c, i, 0, zero);
        put(s.pcol, i, e);
        if (search) consider(best, cabs1(e), double(i));
    }
    if (t == 0) {
        for (int32_t i = 0; i < n1; ++i) s.perm[i] = i;
        if (n1 > 0) record(s, zrec(s, 0), 0);
        if (1 < s.ncols)
            for (int32_t u = 0; u < s.c.r; ++u) {
                s.bnre[0][u] = s.c.B.re[1 + u * s.c.ldB];
                s.bnim[0][u] = s.c.B.im[1 + u * s.c.ldB];
            }
    }
    rowrecord &mine = cand(s, 0, t);
    mine.mag = best.mag;
    mine.idx = int32_t(best.idx);
    if (mine.idx >= 0) {
        record(s, mine, mine.idx);
        mine.val = at(s.pcol, mine.idx);
    }
    if (zero) s.nullseen[0].store(true, std::memory_order_relaxed);
}

/* ------------------------------------------------------------------ */
/* The decisions of a step                                             */

/*
 * Takes step z's decisions from the records, as every member does: the
 * pivot and interchange, whether the step's pivot row would meet equal
 * nodes (fail) and the small-pivot test (stop), both before anything of
 * the step is done, and what the pass needs besides.
 */
decision decide(const schurcteam &s, int32_t z, int t, int T, double &maxpiv, pivotstep &c)
{
    const int32_t n1 = s.n1, n2 = s.n2;
    c.z = z;
    c.lead = z < n1;
    c.m = c.lead ? z : z - n1;
    c.pending = z > 0;
    c.rcur = s.rightrow[z & 1];
    c.rprev = s.rightrow[(z + 1) & 1];
    c.zr = &zrec(s, z);
    c.d0 = c.lead ? cval{1.0, 0.0} : c.zr->diag;
    c.pr = c.zr;
    c.p = c.d0;
    c.exch = false;
    c.f = z;
    if (s.pivot != 0 && (c.lead || z + 1 < n1 + n2)) {
        double best = cabs1(c.d0);
        for (int u = 0; u < T; ++u) {
            const rowrecord &k = cand(s, z, u);
            if (k.mag > best) {
                best = k.mag;
                c.pr = &k;
            }
        }
        if (c.pr != c.zr) {
            c.exch = true;
            c.f = c.pr->idx;
            c.p = c.pr->val;
        }
    }

    // The carried entry of the pivot row, and the columns it takes from the generators.
    c.unit = c.lead && !c.exch;
    c.q = s.ncols;
    c.cv = {0.0, 0.0};
    if (!c.unit) {
        const rowrecord &r = *c.pr;
        const int32_t pos = c.exch ? c.f : z;
        if (r.perm == pos) {
            c.q = pos;
            c.cv = c.exch ? r.diag : c.d0;
        } else if (s.hasright) {
            c.q = n1 + n2 + r.outcol;
            c.cv = settledout(s, c, r);
        }
    }
    const bool fails = c.unit ? meets(s.cols, s.c.y, c.zr->x, n1, n1 + n2, -1)
                              : meets(s.cols, s.c.y, c.pr->x, z, s.ncols, c.q) ||
                                    (c.exch && iszero(minus(c.zr->x, at(s.c.y, c.f))));
    if (fails) return decision::fail;

    if (!c.lead) {
        const double a = cabs1(c.p);
        if (a > maxpiv) maxpiv = a;
        if (maxpiv * s.eps > a) return decision::stop;
    }
    c.w = pivrecip(c.p);

    c.next = z + 1 < n1 + n2;
    c.searchnext = c.next && s.pivot != 0 && (z + 1 < n1 || z + 2 < n1 + n2);
    // This member's copy of B row z+1.  At the last step there is no such
    // row, but the kernels still load the copy's first entries (and use none
    // of them), so it points at this member's storage all the same.
    c.bzre = s.bzstore + 2 * t * s.bzstride;
    c.bzim = c.bzre + s.bzstride;
    if (c.next) {
        // B row z+1 as this step leaves it, from its copy published by the last pass.
        const int32_t j = z + 1;
        c.y1 = at(s.c.y, j);
        const double *bre = s.bnre[z & 1], *bim = s.bnim[z & 1];
        cval v = {0.0, 0.0};
        if (!(c.unit && (j < n1 || j >= n1 + n2))) v = j == c.q ? c.cv : recordentry(s, *c.pr, bre, bim, 1, c.y1);
        v = cquot(v, c.p, c.w);
        for (int32_t u = 0; u < s.c.r; ++u) {
            const cval b = minus(cval{bre[u], bim[u]}, cmulconj(v, at(s.c.B, z + u * s.c.ldB)));
            c.bzre[u] = b.re;
            c.bzim[u] = b.im;
        }
    }
    return decision::go;
}

/* ------------------------------------------------------------------ */
/* Kernels: one step's work on a range of columns or rows              */

/*
 * The width that the kernels unroll over: r when it is small and B has no
 * columns past it (for the rows, r alone), else 0, a width known only at
 * run time.
 */
const int32_t widest = 4;

int32_t columnwidth(const generators &g) { return g.r == g.rB && g.r >= 1 && g.r <= widest ? g.r : 0; }
int32_t rowwidth(const generators &g) { return g.r >= 1 && g.r <= widest ? g.r : 0; }

/* Row a of a generator, broadcast: its first R entries in registers when R > 0. */
template <typename V, int R>
struct broadcastrow {
    cvec<V> v[R > 0 ? R : 1];
    const double *re, *im;  // the entries, one apart
    int32_t ld;

    SELVANE_INLINE broadcastrow(const double *re_, const double *im_, int32_t ld_) : re(re_), im(im_), ld(ld_)
    {
        for (int t = 0; t < R; ++t) v[t] = {bcast<V>(re[t * ld]), bcast<V>(im[t * ld])};
    }
    SELVANE_INLINE cvec<V> operator[](int32_t t) const
    {
        return R > 0 ? v[R > 0 ? t : 0] : cvec<V>{bcast<V>(re[t * ld]), bcast<V>(im[t * ld])};
    }
};

/*
 * eliminatecolumns -- columns lo..hi-1 of the step: the pivot row entry
 * (from the pivot row's generators, or zero where a unit pivot row is zero),
 * kept unnormalised in u at j - uoff; then the row multiplier v = entry/p
 * and B(j,:) -= conj(v)*B(z,:) over all rB columns.  R: the unrolled width
 * of r and rB, or 0.
 */
template <typename V, bool Zero, int R>
SELVANE_INLINE void eliminatecolumns(const schurcteam &s, const pivotstep &c, int32_t lo, int32_t hi, carray u,
                                     int32_t uoff)
{
    constexpr int W = lanes<V>::n;
    const generators &g = s.c;
    const int32_t r = R > 0 ? R : g.r, rB = R > 0 ? R : g.rB;
    const cvec<V> p = bcastc<V>(c.p), x = bcastc<V>(c.pr->x);
    const V w = bcast<V>(c.w);
    const broadcastrow<V, R> pg(c.pr->Gre, c.pr->Gim, 1);
    const carray Bz = from(g.B, c.z);
    const broadcastrow<V, R> bz(Bz.re, Bz.im, g.ldB);
    // A zero entry gives every such column the same multiplier, formed once.
    const cvec<V> zerov = cquot(cvec<V>{V{}, V{}}, p, w);
    for (int32_t j = lo; j + W <= hi; j += W) {
        cvec<V> e = {V{}, V{}}, v = zerov;
        if (!Zero) {
            for (int32_t t = 0; t < r; ++t) e = dotstep(e, pg[t], loadc<V>(g.B, j + t * g.ldB));
            const cvec<V> d = minus(x, loadc<V>(g.y, j));
            e = cquot(e, d, pivrecip(d));
            v = cquot(e, p, w);
        }
        if (u.re != nullptr) storec(u, j - uoff, e);
        for (int32_t t = 0; t < rB; ++t) {
            const int32_t ix = j + t * g.ldB;
            storec(g.B, ix, minus(loadc<V>(g.B, ix), cmulconj(v, bz[t])));
        }
    }
}

/* The same for the one column q, whose entry is carried. */
SELVANE_INLINE void carriedcolumn(const schurcteam &s, const pivotstep &c, carray u, int32_t uoff)
{
    const generators &g = s.c;
    if (u.re != nullptr) put(u, c.q - uoff, c.cv);
    const cval v = cquot(c.cv, c.p, c.w);
    for (int32_t t = 0; t < g.rB; ++t) sub(g.B, c.q + t * g.ldB, cmulconj(v, at(g.B, c.z + t * g.ldB)));
}

/* Columns lo..hi-1 in vectors, then single columns. */
template <typename V, bool Zero>
SELVANE_INLINE void columnspan(const schurcteam &s, const pivotstep &c, int32_t lo, int32_t hi, carray u, int32_t uoff)
{
    constexpr int W = lanes<V>::n;
    if (hi <= lo) return;
    const int32_t v = lo + (hi - lo) / W * W;
    switch (columnwidth(s.c)) {
    case 1: eliminatecolumns<V, Zero, 1>(s, c, lo, v, u, uoff); break;
    case 2: eliminatecolumns<V, Zero, 2>(s, c, lo, v, u, uoff); break;
    case 3: eliminatecolumns<V, Zero, 3>(s, c, lo, v, u, uoff); break;
    case 4: eliminatecolumns<V, Zero, 4>(s, c, lo, v, u, uoff); break;
    default: eliminatecolumns<V, Zero, 0>(s, c, lo, v, u, uoff); break;
    }
    eliminatecolumns<double, Zero, 0>(s, c, v, hi, u, uoff);
}

/* Columns lo..hi-1, the carried column by itself; a unit pivot row is zero there when zerorow. */
template <typename V>
SELVANE_INLINE void columnrange(const schurcteam &s, const pivotstep &c, int32_t lo, int32_t hi, bool zerorow,
                                carray u, int32_t uoff)
{
    if (zerorow) {
        columnspan<V, true>(s, c, lo, hi, u, uoff);
    } else if (lo <= c.q && c.q < hi) {
        columnspan<V, false>(s, c, lo, c.q, u, uoff);
        carriedcolumn(s, c, u, uoff);
        columnspan<V, false>(s, c, c.q + 1, hi, u, uoff);
    } else {
        columnspan<V, false>(s, c, lo, hi, u, uoff);
    }
}

/*
 * eliminaterows -- rows lo..hi-1 of the step (middle rows when Middle,
 * bottom rows otherwise): the multiplier l = pcol/p; for a middle row the
 * outtrack update of the last step, then diagtrack -= l*prow[n1+k]; then
 * G(i,:) -= l*G(pivot row,:), and with the updated generators the row's
 * entry in column z+1, the next pivot column, with its magnitude weighed
 * for the next pivot.  R: the unrolled width of r, or 0.
 */
template <typename V, bool Middle, int R>
SELVANE_INLINE void eliminaterows(const schurcteam &s, const pivotstep &c, int32_t lo, int32_t hi,
                                  typename lanes<V>::mask &zero, lanebest<V> &best)
{
    constexpr int W = lanes<V>::n;
    const generators &g = s.c;
    const int32_t r = R > 0 ? R : g.r;
    const cvec<V> p = bcastc<V>(c.p), y1 = bcastc<V>(c.y1);
    const V w = bcast<V>(c.w);
    const broadcastrow<V, R> pg(c.pr->Gre, c.pr->Gim, 1);
    const broadcastrow<V, R> bz(c.bzre, c.bzim, 1);
    for (int32_t i = lo; i + W <= hi; i += W) {
        const cvec<V> l = cquot(loadc<V>(s.pcol, i), p, w);
        if (Middle) {
            const int32_t k = i - s.n1;
            if (c.pending && s.hasright) {
                const cvec<V> u = {gather<V>(c.rprev.re, s.outcol + k), gather<V>(c.rprev.im, s.outcol + k)};
                storec(s.outtrack, k, minus(loadc<V>(s.outtrack, k), cmul(loadc<V>(s.lm, k), u)));
            }
            storec(s.lm, k, l);
            storec(s.diagtrack, k, minus(loadc<V>(s.diagtrack, k), cmul(l, loadc<V>(s.prow, i))));
        }
        cvec<V> e = {V{}, V{}};
        for (int32_t t = 0; t < r; ++t) {
            const int32_t ix = i + t * g.ldG;
            const cvec<V> gi = minus(loadc<V>(g.G, ix), cmul(l, pg[t]));
            storec(g.G, ix, gi);
            if (c.next) e = dotstep(e, gi, bz[t]);
        }
        if (c.next) {
            const cvec<V> d = minus(loadc<V>(g.x, i), y1);
            zero |= zerolanes(d);
            e = cquot(e, d, pivrecip(d));
            storec(s.pcol, i, e);
            if (Middle && c.searchnext) consider(best, cabs1(e), laneindex<V>(i));
        }
    }
}

/* A row of the step that needs more than the kernel: the row moving to f, the next pivot row. */
void specialrow(const schurcteam &s, const pivotstep &c, int32_t i, bool &zero, lanebest<double> &best)
{
    const generators &g = s.c;
    const int32_t k = i - s.n1;
    const rowrecord &zr = *c.zr;
    cval pv;
    if (c.exch && i == c.f) {
        // The row from position z comes here, with its carried entries; its
        // diagonal here was evaluated with the columns.
        for (int32_t t = 0; t < g.r; ++t) put(g.G, i + t * g.ldG, cval{zr.Gre[t], zr.Gim[t]});
        put(g.x, i, zr.x);
        s.perm[i] = zr.perm;
        put(s.outtrack, k, c.lead ? cval{0.0, 0.0} : settledout(s, c, zr));
        s.outcol[k] = c.lead ? c.z : zr.outcol;
        pv = c.d0;
    } else {
        pv = at(s.pcol, i);
        if (c.pending && s.hasright) sub(s.outtrack, k, cmul(at(s.lm, k), at(c.rprev, s.outcol[k])));
    }
    const cval l = cquot(pv, c.p, c.w);
    put(s.lm, k, l);
    sub(s.diagtrack, k, cmul(l, at(s.prow, i)));
    const bool evaluate = c.next && i != c.z + 1;
    cval e = {0.0, 0.0};
    for (int32_t t = 0; t < g.r; ++t) {
        const int32_t ix = i + t * g.ldG;
        const cval gi = minus(at(g.G, ix), cmul(l, cval{c.pr->Gre[t], c.pr->Gim[t]}));
        put(g.G, ix, gi);
        if (evaluate) e = dotstep(e, gi, cval{c.bzre[t], c.bzim[t]});
    }
    if (i == c.z + 1 && c.next) {
        record(s, zrec(s, c.z + 1), i);
    } else if (evaluate) {
        const cval d = minus(at(g.x, i), c.y1);
        if (iszero(d)) zero = true;
        e = cquot(e, d, pivrecip(d));
        put(s.pcol, i, e);
        if (c.searchnext) consider(best, cabs1(e), double(i));
    }
}

/* Rows lo..hi-1 in vectors, then single rows, the running best folded in order. */
template <typename V, bool Middle>
SELVANE_INLINE void rowrange(const schurcteam &s, const pivotstep &c, int32_t lo, int32_t hi, bool &zero,
                             lanebest<double> &best)
{
    constexpr int W = lanes<V>::n;
    if (hi <= lo) return;
    const int32_t v = lo + (hi - lo) / W * W;
    typename lanes<V>::mask vz{};
    lanebest<V> vb = nobest<V>();
    switch (rowwidth(s.c)) {
    case 1: eliminaterows<V, Middle, 1>(s, c, lo, v, vz, vb); break;
    case 2: eliminaterows<V, Middle, 2>(s, c, lo, v, vz, vb); break;
    case 3: eliminaterows<V, Middle, 3>(s, c, lo, v, vz, vb); break;
    case 4: eliminaterows<V, Middle, 4>(s, c, lo, v, vz, vb); break;
    default: eliminaterows<V, Middle, 0>(s, c, lo, v, vz, vb); break;
    }
    const lanebest<double> folded = acrosslanes(vb);
    consider(best, folded.mag, folded.idx);
    bool sz = false;
    eliminaterows<double, Middle, 0>(s, c, v, hi, sz, best);
    if (anylane(vz) || sz) zero = true;
}

/* ------------------------------------------------------------------ */
/* A member's part of one step                                         */

template <typename V>
SELVANE_INLINE void columns(schurcteam &s, const pivotstep &c, int t, int T)
{
    constexpr int W = lanes<V>::n;
    const int32_t n1 = s.n1, n2 = s.n2, z = c.z;
    const piece mid = share(c.lead ? 0 : c.m + 1, n2, t, T, W);
    const piece centre = {n1 + mid.lo, n1 + mid.hi};
    const piece right = share(n1 + n2, s.ncols, t, T, W);
    const piece left = c.lead ? share(z + 1, n1, t, T, W) : piece{0, 0};

    if (c.exch && inside(centre, c.f)) {
        // The diagonal entry of the row moving from z to f, from B row f before its update.
        const int32_t f = c.f;
        const carray Bf = from(s.c.B, f);
        put(s.diagtrack, f - n1, recordentry(s, *c.zr, Bf.re, Bf.im, s.c.ldB, at(s.c.y, f)));
    }
    columnrange<V>(s, c, left.lo, left.hi, c.unit, carray{nullptr, nullptr}, 0);  // never read
    columnrange<V>(s, c, centre.lo, centre.hi, false, s.prow, 0);
    columnrange<V>(s, c, right.lo, right.hi, c.unit, c.rcur, n1 + n2);

    // B row z+2 as this step leaves it, for the pass of step z+1.
    const int32_t j = z + 2;
    if (c.next && j < s.ncols && (inside(left, j) || inside(centre, j) || inside(right, j)))
        for (int32_t u = 0; u < s.c.r; ++u) {
            s.bnre[(z + 1) & 1][u] = s.c.B.re[j + u * s.c.ldB];
            s.bnim[(z + 1) & 1][u] = s.c.B.im[j + u * s.c.ldB];
        }
}

template <typename V>
SELVANE_INLINE void rows(schurcteam &s, const pivotstep &c, int t, int T, bool &zero)
{
    constexpr int W = lanes<V>::n;
    const int32_t n1 = s.n1, n2 = s.n2, z = c.z;
    const piece mid = share(c.lead ? 0 : c.m + 1, n2, t, T, W);
    lanebest<double> best = nobest<double>();

    if (t == 0) {
        if (c.exch) {
            // The pivot row takes position z.
            const rowrecord &pr = *c.pr;
            for (int32_t u = 0; u < s.c.r; ++u) put(s.c.G, z + u * s.c.ldG, cval{pr.Gre[u], pr.Gim[u]});
            put(s.c.x, z, pr.x);
            s.perm[z] = pr.perm;
            put(s.pcol, z, c.p);
        }
        if (c.next && z + 1 < n1) record(s, zrec(s, z + 1), z + 1);  // the next top row, as it was at entry
    }

    // Middle rows, with the rows that need more than the kernel taken by themselves, in order.
    int32_t specials[2], nspecial = 0;
    const int32_t nextpivot = c.next && z + 1 >= n1 ? z + 1 : -1;
    if (c.exch && c.f < nextpivot) specials[nspecial++] = c.f;
    if (nextpivot >= 0) specials[nspecial++] = nextpivot;
    if (c.exch && c.f > nextpivot) specials[nspecial++] = c.f;
    int32_t from = n1 + mid.lo;
    for (int u = 0; u < nspecial; ++u) {
        const int32_t i = specials[u];
        if (i < n1 + mid.lo || i >= n1 + mid.hi) continue;
        rowrange<V, true>(s, c, from, i, zero, best);
        specialrow(s, c, i, zero, best);
        from = i + 1;
    }
    rowrange<V, true>(s, c, from, n1 + mid.hi, zero, best);

    if (!c.lead) {
        // Bottom rows in play: those that joined before, and row n1+n2+m, which joins with pivot column entry 1.
        const piece bottom = share(0, c.m + 1, t, T, W);
        if (inside(bottom, c.m)) put(s.pcol, n1 + n2 + c.m, cval{1.0, 0.0});
        rowrange<V, false>(s, c, n1 + n2 + bottom.lo, n1 + n2 + bottom.hi, zero, best);
    }

    if (c.searchnext) {
        rowrecord &mine = cand(s, z + 1, t);
        mine.mag = best.mag;
        mine.idx = int32_t(best.idx);
        if (mine.idx >= 0) {
            record(s, mine, mine.idx);
            mine.val = at(s.pcol, mine.idx);
        }
    }
}

/* Member t of T: the set-up share, then every step until the end, a stop or an error. */
template <typename V>
SELVANE_INLINE void member(schurcteam &s, int t, int T)
{
    int sense = 0;
    setup(s, t, T, lanes<V>::n);
    double maxpiv = 0.0;
    for (int32_t z = 0; z < s.n1 + s.n2; ++z) {
        meet(s.bar, sense);
        if (s.nullseen[z & 1].load(std::memory_order_relaxed)) return;
        pivotstep c;
        const decision d = decide(s, z, t, T, maxpiv, c);
        if (d != decision::go) {
            if (t == 0) {
                s.failed = d == decision::fail;
                s.stopped = d == decision::stop;
                s.stopz = z;
                s.stopf = c.f;
                s.stopexch = c.exch;
            }
            return;
        }
        bool zero = false;
        columns<V>(s, c, t, T);
        rows<V>(s, c, t, T, zero);
        if (zero) s.nullseen[(z + 1) & 1].store(true, std::memory_order_relaxed);
    }
}

__attribute__((target("avx2"))) void memberavx2(void *ctx, int t, int T)
{
    member<v4>(*static_cast<schurcteam *>(ctx), t, T);
}

void membersse2(void *ctx, int t, int T) { member<v2>(*static_cast<schurcteam *>(ctx), t, T); }

double *doubles(int32_t n) { return static_cast<double *>(mxCalloc(n, 8)); }
int32_t *integers(int32_t n) { return static_cast<int32_t *>(mxCalloc(n, 4)); }

}  // namespace

fastend schurcfast(const generators &c, int32_t n1, int32_t n2, int32_t pivot, double eps, const schurcscratch &w,
                   corepath path)
{
    if (n1 + n2 <= 0) return fastend::normal;
    schurcteam s;
    s.c = c;
    s.n1 = n1;
    s.n2 = n2;
    s.ncols = 2 * n1 + n2;
    s.pivot = pivot;
    s.eps = eps;
    s.hasright = n1 > 0;
    s.perm = w.perm;
    s.pcol = w.pcol;
    s.prow = w.prow;
    s.diagtrack = w.diagtrack;
    s.outtrack = w.outtrack;
    s.outcol = w.outcol;
    s.nullseen[0].store(false);
    s.nullseen[1].store(false);
    s.failed = s.stopped = false;

    // Buffers of the fast path, after the working state.
    const int T = path.threads;
    const int32_t r = std::max(c.r, 0), nright = std::max(n1, 1);
    s.maxmembers = T;
    s.bzstride = (r + 7) / 8 * 8;
    for (int u = 0; u < 2; ++u) s.rightrow[u] = {doubles(nright), doubles(nright)};
    s.lm = {doubles(std::max(n2, 1)), doubles(std::max(n2, 1))};
    s.cols.bits = chainbits(s.ncols);
    s.cols.head = integers(int32_t(1) << s.cols.bits);
    s.cols.next = integers(s.ncols);
    const int32_t nrecords = 2 + 2 * T;
    unsigned char *recordblock = static_cast<unsigned char *>(mxCalloc(nrecords * recordbytes + 64, 1));
    double *rowblock = doubles(nrecords * 2 * s.bzstride + 4 * s.bzstride + 2 * T * s.bzstride + 8);
    s.records = recordblock + (64 - reinterpret_cast<uintptr_t>(recordblock) % 64) % 64;
    double *next = rowblock;
    for (int32_t k = 0; k < nrecords; ++k) {
        rowrecord &rec = *reinterpret_cast<rowrecord *>(s.records + k * recordbytes);
        rec.Gre = next;
        rec.Gim = next + s.bzstride;
        next += 2 * s.bzstride;
    }
    for (int u = 0; u < 2; ++u) {
        s.bnre[u] = next;
        s.bnim[u] = next + s.bzstride;
        next += 2 * s.bzstride;
    }
    s.bzstore = next;
    buildindex(s.cols, c.y, 0, s.ncols);

    runteam(T, s.bar, path.k == kernel::avx2 ? memberavx2 : membersse2, &s);

    const bool zero = s.failed || s.nullseen[0].load() || s.nullseen[1].load();
    if (!zero && s.stopped && s.stopexch) {
        // The stopping step's interchange, made before its test.
        swap(c.x, s.stopz, s.stopf);
        for (int32_t t = 0; t < c.r; ++t) swap(c.G, s.stopz + t * c.ldG, s.stopf + t * c.ldG);
    }

    for (int u = 0; u < 2; ++u) {
        mxFree(s.rightrow[u].re);
        mxFree(s.rightrow[u].im);
    }
    mxFree(s.lm.re);
    mxFree(s.lm.im);
    mxFree(s.cols.head);
    mxFree(s.cols.next);
    mxFree(recordblock);
    mxFree(rowblock);
    if (zero) return fastend::nulldenominator;
    return s.stopped ? fastend::stopped : fastend::normal;
}
