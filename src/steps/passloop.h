/*
 * passloop.h -- an elimination of one pass a step (mode 0, the solver) on
 * the calling thread: the set-up pass, then each step's decisions and its
 * whole pass as one part, with the scalar routines.
 *
 * The elimination is State's four routines, found by their arguments:
 * setupgroups and setuppart (the set-up pass), decide (a step's decisions
 * and the groups of its pass) and steppart (part of a pass); the passes
 * of sharing/passes.h run the same four on a team.
 */
#ifndef SELVANE_PASSLOOP_H
#define SELVANE_PASSLOOP_H

#include "steps/pivots.h"
#include "steps/rangework.h"

/* The elimination from the set-up pass on; true when an entry met equal nodes (it ends after that pass). */
template <typename State, typename Step, typename Buffers>
bool passloop(State &s, Step &st, const Buffers &b)
{
    candidate best = nocandidate();
    if (setuppart(s, setupgroups(s).mid, best)) return true;
    for (passgroups pass; decide(s, st, b, &best, 1, pass);) {
        best = nocandidate();
        if (steppart(s, st, b, scalarkernels, pass, best)) return true;
    }
    return false;
}

#endif
