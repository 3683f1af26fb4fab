/*
 * protocol.h -- the step protocol: what an elimination of one pass a step
 * (mode 0, the solver) provides, so that the reference loop (passloop.h)
 * and the team's loop (sharing/passes.h: runsteps) can run it.
 *
 * An elimination is a struct E of static operations on three types, each
 * with what it owns:
 *   E::state    the working state of one call: the working generators,
 *               the pivot column and row, whatever is carried.  Written by
 *               every operation below; the parts of one pass each write
 *               only their own rows and columns of it.
 *   E::step     the record of the step under way: its position (-1 until
 *               the first decisions), its pivot, what its pass needs of
 *               its decisions, and how the call ended.  Written by decide
 *               alone; the parts read it.
 *   E::buffers  what the passes keep besides the state: the pivot row's
 *               generators and column pos+1's, copied out, and values kept
 *               by parity of the step.  Its arrays are fixed for the call;
 *               decide and the parts write their contents, each part only
 *               at its own positions.
 *
 * The operations, in the order the loops call them:
 *   setupgroups(s)        the groups of the set-up pass, the pass before
 *                         the first step's decisions (its middle positions
 *                         alone);
 *   setuppart(s, mid, best)
 *                         the set-up pass on positions mid: what the first
 *                         decisions read, the pivot column of the first
 *                         step among it, its candidate for that pivot in
 *                         best;
 *   decide(s, st, b, cands, ncands, pass)
 *                         the serial part between two passes, on one
 *                         thread: the decisions of the next step into st,
 *                         from the candidates for its pivot that the last
 *                         pass's parts found (in the order of their parts),
 *                         with the work of the step that no part may do;
 *                         true with the groups of the step's pass in pass,
 *                         false when the call ends (st saying how);
 *   steppart(s, st, b, k, part, best)
 *                         a part of step st's pass, with the routines of k
 *                         (rangework.h), its candidate for the next pivot
 *                         in best.
 * A part is any cut of the pass's three groups into runs (rangework.h:
 * passgroups); the parts of one pass are independent, so they run in any
 * order, or at once, and give the same bits.  A part whose entry meets
 * equal nodes returns true, and the call ends after that pass in "Null
 * denominator".
 *
 * Mode 1 (schurcmvsteps.h) has no such steps: each of its rows and
 * columns goes through every step on its own, in one pass of one routine.
 *
 * An elimination states that it keeps the protocol by
 * static_assert(keepsstepprotocol<E>()), which names the operation that it
 * lacks or whose form differs.
 */
#ifndef SELVANE_PROTOCOL_H
#define SELVANE_PROTOCOL_H

#include "steps/pivots.h"
#include "steps/rangework.h"

#include <cstdint>
#include <type_traits>

template <typename E>
constexpr bool keepsstepprotocol()
{
    using state = typename E::state;
    using step = typename E::step;
    using buffers = typename E::buffers;
    static_assert(std::is_same_v<decltype(&E::setupgroups), passgroups (*)(const state &)>,
                  "setupgroups: passgroups (const state &)");
    static_assert(std::is_same_v<decltype(&E::setuppart), bool (*)(state &, range, candidate &)>,
                  "setuppart: bool (state &, range mid, candidate &best)");
    static_assert(std::is_same_v<decltype(&E::decide),
                                 bool (*)(state &, step &, const buffers &, const candidate *, int32_t, passgroups &)>,
                  "decide: bool (state &, step &, const buffers &, const candidate *cands, int32_t ncands, passgroups "
                  "&pass)");
    static_assert(std::is_same_v<decltype(&E::steppart), bool (*)(state &, const step &, const buffers &,
                                                                  const kernelset &, passgroups, candidate &)>,
                  "steppart: bool (state &, const step &, const buffers &, const kernelset &, passgroups part, "
                  "candidate &best)");
    return true;
}

#endif
