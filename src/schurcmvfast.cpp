/*
 * schurcmvfast.cpp -- mode 1 on lanes and threads.
 *
 * In the elimination of the -I block, row k of G meets only rows i < n1 of
 * G and B, which never change: at step i its entry C(k,i) comes from its own
 * generators (as step i-1 left them), B row i and the nodes x_k, y_i, and its
 * update adds C(k,i)*G(i,:).  So every row k goes through its n1 steps on its
 * own, and likewise every column l (row l of B, with G row i and x_i).  The
 * fast path therefore runs the steps row by row instead of step by step: a
 * block of rows stays in registers and L1 for all n1 steps, the rows are
 * spread over lanes and the blocks over threads, and no thread waits for
 * another until the end.  Each row gets exactly the scalar steps' operations
 * in the scalar order; only the order in which rows are done differs.
 *
 * The scalar steps end at the first step whose entries meet equal nodes.
 * Which step that is depends on the nodes alone, and is found before any
 * work, through indexes of the nodes of rows n1.. and columns n1..; the
 * fast path then runs the steps before it and reports the error, leaving
 * the outputs as the scalar path leaves them.
 */
#include "fastcore.h"

#include "lanes.h"
#include "nodeindex.h"

#include <algorithm>

namespace {

/*
 * mvrows -- steps 0..nsteps-1 for the NB*W rows k0.. of G (W lanes each):
 * entry(k, i) over the first r columns of G row k and B row i, then
 * G(k,:) += entry * G(i,:).
 */
template <typename V, int NB>
SELVANE_INLINE void mvrows(const generators &c, int32_t nsteps, int32_t k0)
{
    constexpr int W = lanes<V>::n;
    cvec<V> x[NB];
    SELVANE_UNROLL
    for (int b = 0; b < NB; ++b) x[b] = loadc<V>(c.x, k0 + b * W);
    for (int32_t i = 0; i < nsteps; ++i) {
        cvec<V> s[NB];
        SELVANE_UNROLL
        for (int b = 0; b < NB; ++b) s[b] = {V{}, V{}};
        for (int32_t q = 0; q < c.r; ++q) {
            const cvec<V> bi = bcastc<V>(at(c.B, i + q * c.ldB));
            SELVANE_UNROLL
            for (int b = 0; b < NB; ++b) s[b] = dotstep(s[b], loadc<V>(c.G, k0 + b * W + q * c.ldG), bi);
        }
        const cvec<V> yi = bcastc<V>(at(c.y, i));
        cvec<V> e[NB];
        SELVANE_UNROLL
        for (int b = 0; b < NB; ++b) {
            const cvec<V> d = minus(x[b], yi);
            e[b] = cquot(s[b], d, pivrecip(d));
        }
        for (int32_t q = 0; q < c.r; ++q) {
            const cvec<V> gi = bcastc<V>(at(c.G, i + q * c.ldG));
            SELVANE_UNROLL
            for (int b = 0; b < NB; ++b) {
                const int32_t ix = k0 + b * W + q * c.ldG;
                storec(c.G, ix, plus(loadc<V>(c.G, ix), cmul(e[b], gi)));
            }
        }
    }
}

/*
 * mvcolumns -- steps 0..nsteps-1 for the NB*W rows l0.. of B: entry(i, l) over
 * G row i and the first r columns of B row l, then B(l,:) += conj(entry) * B(i,:).
 */
template <typename V, int NB>
SELVANE_INLINE void mvcolumns(const generators &c, int32_t nsteps, int32_t l0)
{
    constexpr int W = lanes<V>::n;
    cvec<V> y[NB];
    SELVANE_UNROLL
    for (int b = 0; b < NB; ++b) y[b] = loadc<V>(c.y, l0 + b * W);
    for (int32_t i = 0; i < nsteps; ++i) {
        cvec<V> s[NB];
        SELVANE_UNROLL
        for (int b = 0; b < NB; ++b) s[b] = {V{}, V{}};
        for (int32_t q = 0; q < c.r; ++q) {
            const cvec<V> gi = bcastc<V>(at(c.G, i + q * c.ldG));
            SELVANE_UNROLL
            for (int b = 0; b < NB; ++b) s[b] = dotstep(s[b], gi, loadc<V>(c.B, l0 + b * W + q * c.ldB));
        }
        const cvec<V> xi = bcastc<V>(at(c.x, i));
        cvec<V> e[NB];
        SELVANE_UNROLL
        for (int b = 0; b < NB; ++b) {
            const cvec<V> d = minus(xi, y[b]);
            e[b] = cquot(s[b], d, pivrecip(d));
        }
        for (int32_t q = 0; q < c.r; ++q) {
            const cvec<V> bi = bcastc<V>(at(c.B, i + q * c.ldB));
            SELVANE_UNROLL
            for (int b = 0; b < NB; ++b) {
                const int32_t ix = l0 + b * W + q * c.ldB;
                storec(c.B, ix, plus(loadc<V>(c.B, ix), cmulconj(e[b], bi)));
            }
        }
    }
}

/* Rows (or columns) lo..hi-1: blocks of several vectors, then single vectors, then single values. */
template <typename V>
SELVANE_INLINE void mvrange(const generators &c, int32_t nsteps, int32_t lo, int32_t hi, bool rows)
{
    constexpr int W = lanes<V>::n, NB = 3;
    int32_t k = lo;
    for (; k + NB * W <= hi; k += NB * W) {
        if (rows) mvrows<V, NB>(c, nsteps, k);
        else mvcolumns<V, NB>(c, nsteps, k);
    }
    for (; k + W <= hi; k += W) {
        if (rows) mvrows<V, 1>(c, nsteps, k);
        else mvcolumns<V, 1>(c, nsteps, k);
    }
    for (; k < hi; ++k) {
        if (rows) mvrows<double, 1>(c, nsteps, k);
        else mvcolumns<double, 1>(c, nsteps, k);
    }
}

__attribute__((target("avx2"))) void mvrangeavx2(const generators &c, int32_t nsteps, int32_t lo, int32_t hi, bool rows)
{
    mvrange<v4>(c, nsteps, lo, hi, rows);
}

void mvrangesse2(const generators &c, int32_t nsteps, int32_t lo, int32_t hi, bool rows)
{
    mvrange<v2>(c, nsteps, lo, hi, rows);
}

struct mvteam {
    const generators *c;
    int32_t n1, n2, n3;
    int32_t nsteps;  // the steps to run: all n1, or those before the first that meets equal nodes
    kernel k;
};

/*
 * Member t of T: its share of the n2 rows and n3 columns, counted together
 * so that every member gets about the same number of either.
 */
void mvmember(void *ctx, int t, int T)
{
    const mvteam &w = *static_cast<const mvteam *>(ctx);
    const int64_t items = int64_t(w.n2) + w.n3;
    const int32_t a = int32_t(items * t / T), b = int32_t(items * (t + 1) / T);
    const int32_t rlo = std::min(a, w.n2), rhi = std::min(b, w.n2);
    const int32_t clo = std::max(a, w.n2) - w.n2, chi = std::max(b, w.n2) - w.n2;
    void (*range)(const generators &, int32_t, int32_t, int32_t, bool) = w.k == kernel::avx2 ? mvrangeavx2 : mvrangesse2;
    if (rlo < rhi) range(*w.c, w.nsteps, w.n1 + rlo, w.n1 + rhi, true);
    if (clo < chi) range(*w.c, w.nsteps, w.n1 + clo, w.n1 + chi, false);
}

int32_t *integers(int32_t n) { return static_cast<int32_t *>(mxCalloc(n, 4)); }

/*
 * The first step whose entries meet equal nodes: x_k = y_i for a row k of
 * n1.., or x_i = y_l for a column l of n1..; n1 when there is none.
 */
int32_t firstfailing(const generators &c, int32_t n1, int32_t n2, int32_t n3)
{
    nodeindex rows, cols;
    rows.bits = chainbits(n2);
    cols.bits = chainbits(n3);
    rows.head = integers(int32_t(1) << rows.bits);
    rows.next = integers(std::max(n2, 1));
    cols.head = integers(int32_t(1) << cols.bits);
    cols.next = integers(std::max(n3, 1));
    buildindex(rows, c.x, n1, n1 + n2);
    buildindex(cols, c.y, n1, n1 + n3);
    int32_t i = 0;
    while (i < n1 && !meets(rows, c.x, at(c.y, i), n1, n1 + n2, -1) && !meets(cols, c.y, at(c.x, i), n1, n1 + n3, -1)) ++i;
    mxFree(rows.head);
    mxFree(rows.next);
    mxFree(cols.head);
    mxFree(cols.next);
    return i;
}

}  // namespace

bool schurcmvfast(const generators &c, int32_t n1, int32_t n2, int32_t n3, corepath path)
{
    mvteam w;
    w.c = &c;
    w.n1 = n1;
    w.n2 = n2;
    w.n3 = n3;
    w.nsteps = firstfailing(c, n1, n2, n3);
    w.k = path.k;
    if (w.nsteps > 0) {
        teambarrier unused;
        runteam(path.threads, unused, mvmember, &w);
    }
    return w.nsteps < n1;
}
