/*
 * updates.h -- the updates of one row, column or carried entry by an
 * elimination step, each written once for a scalar and for lanes side by
 * side.  Every product is formed in full and then subtracted from (or added
 * to) the stored value, real part first (generators.h).
 */
#ifndef SELVANE_UPDATES_H
#define SELVANE_UPDATES_H

#include "steps/generators.h"

/* The multiplier of a row (from its pivot column entry) or a column (from its pivot row entry): e/p, w = 1/|p|^2. */
template <typename V>
SELVANE_INLINE cvec<V> multiplier(cvec<V> e, cvec<V> p, V w)
{
    return cquot(e, p, w);
}

/* A row's generator after the step: g - l*gp, l its multiplier, gp the pivot row's. */
template <typename V>
SELVANE_INLINE cvec<V> rowupdate(cvec<V> g, cvec<V> l, cvec<V> gp)
{
    return minus(g, cmul(l, gp));
}

/* A column's generator after the step: b - conj(v)*bp, v its multiplier, bp the pivot column's. */
template <typename V>
SELVANE_INLINE cvec<V> columnupdate(cvec<V> b, cvec<V> v, cvec<V> bp)
{
    return minus(b, cmulconj(v, bp));
}

/* A carried entry after the step: t - l*e, l the row's multiplier, e the pivot row's entry in the entry's column. */
template <typename V>
SELVANE_INLINE cvec<V> carriedupdate(cvec<V> t, cvec<V> l, cvec<V> e)
{
    return minus(t, cmul(l, e));
}

/* Mode 1, after the step with pivot -1: a row's generator g + c*gi, a column's b + conj(c)*bi, c its entry. */
template <typename V>
SELVANE_INLINE cvec<V> mvrowupdate(cvec<V> g, cvec<V> c, cvec<V> gi)
{
    return plus(g, cmul(c, gi));
}

template <typename V>
SELVANE_INLINE cvec<V> mvcolumnupdate(cvec<V> b, cvec<V> c, cvec<V> bi)
{
    return plus(b, cmulconj(c, bi));
}

#endif
