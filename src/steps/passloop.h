/*
 * passloop.h -- an elimination of one pass a step (mode 0, the solver) on
 * the calling thread: the set-up pass, then each step's decisions and its
 * whole pass as one part, with the scalar routines.
 *
 * E keeps the step protocol (protocol.h); sharing/passes.h runs the same
 * operations on a team.
 */
#ifndef SELVANE_PASSLOOP_H
#define SELVANE_PASSLOOP_H

#include "steps/protocol.h"

/* The elimination from the set-up pass on; true when an entry met equal nodes (it ends after that pass). */
template <typename E>
bool passloop(typename E::state &s, typename E::step &st, const typename E::buffers &b)
{
    static_assert(keepsstepprotocol<E>());
    candidate best = nocandidate();
    if (E::setuppart(s, E::setupgroups(s).mid, best)) return true;
    for (passgroups pass; E::decide(s, st, b, &best, 1, pass);) {
        best = nocandidate();
        if (E::steppart(s, st, b, scalarkernels, pass, best)) return true;
    }
    return false;
}

#endif
