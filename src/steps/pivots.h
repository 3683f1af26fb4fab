/*
 * pivots.h -- the pivot search: the first strictly largest |re|+|im| of a
 * column, written once for a scalar and for lanes side by side.
 *
 * A search runs through a range in order and keeps a candidate, replacing
 * it only by a strictly larger magnitude: equal magnitudes keep the earlier
 * position, and a NaN magnitude never wins (it compares greater than
 * nothing).  Searches of several ranges, or of the lanes of a vector, end in
 * candidates of disjoint sets of positions; joining them keeps the larger
 * magnitude, and of equal ones the earlier position, which is what one
 * search through all of them in order would have kept.
 */
#ifndef SELVANE_PIVOTS_H
#define SELVANE_PIVOTS_H

#include "steps/lanes.h"

#include <cstdint>

/* A candidate of a search: its magnitude (-Inf for none) and position (-1 for none), lane by lane. */
template <typename V>
struct lanebest {
    V mag;
    V idx;
};

/* The one candidate of a search, after its lanes are joined. */
struct candidate {
    double mag;
    int32_t idx;
};

template <typename V>
SELVANE_INLINE lanebest<V> nobest()
{
    return {bcast<V>(-__builtin_inf()), bcast<V>(-1.0)};
}

inline candidate nocandidate() { return {-__builtin_inf(), -1}; }

/*
 * The rule of every search and join: magnitude mag takes the place of the
 * kept one only when strictly larger (lane by lane, as the lane type
 * compares: lanes.h).
 */
template <typename V>
SELVANE_INLINE auto larger(V mag, V kept)
{
    return lanes<V>::larger(mag, kept);
}

/* The search's step: position idx of magnitude mag replaces the candidate where larger. */
template <typename V>
SELVANE_INLINE void consider(lanebest<V> &b, V mag, V idx)
{
    const auto gt = larger(mag, b.mag);
    b.mag = lanes<V>::blend(gt, mag, b.mag);
    b.idx = lanes<V>::blend(gt, idx, b.idx);
}

inline void consider(candidate &b, double mag, int32_t idx)
{
    if (larger(mag, b.mag)) b = {mag, idx};
}

/*
 * Two candidates of disjoint sets of positions joined: b where it is
 * larger, or of equal magnitude and at an earlier position (none, -1,
 * comes after every position), as a search through both in order keeps it.
 */
inline candidate join(candidate a, candidate b)
{
    if (larger(b.mag, a.mag) || (b.mag == a.mag && b.idx >= 0 && (a.idx < 0 || b.idx < a.idx))) return b;
    return a;
}

/* The candidate of a search on lanes, its lanes joined. */
template <typename V>
SELVANE_INLINE candidate acrosslanes(const lanebest<V> &b)
{
    candidate w = nocandidate();
    for (int l = 0; l < lanes<V>::n; ++l) w = join(w, {lane(b.mag, l), int32_t(lane(b.idx, l))});
    return w;
}

/*
 * The pivot of a column: the entry at the step's position pos unless a
 * candidate of the ranges below it (in order) is strictly larger in
 * magnitude than that entry, posentry.
 */
inline int32_t choosepivot(int32_t pos, cval posentry, const candidate *ranges, int32_t nranges)
{
    candidate best = {cabs1(posentry), pos};
    for (int32_t u = 0; u < nranges; ++u) consider(best, ranges[u].mag, ranges[u].idx);
    return best.idx;
}

#endif
