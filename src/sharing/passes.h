/*
 * passes.h -- an elimination of one pass a step (mode 0, the solver),
 * shared out over a team.
 *
 * Each step is a serial part, its decisions, and a pass over the rows and
 * columns in play, in the three groups of steps/rangework.h (passgroups).
 * The pass is cut into chunks: chunk c is the c-th run of the pass's items
 * in order (the middle positions, then the side columns, then the bottom
 * rows), each item weighed by the cost model, so that a member's chunks,
 * which follow one another, cover one run of positions in one or two
 * groups.  Each member's share of the chunks follows the pace it keeps
 * (see passes.cpp), since the CPUs of a shared machine do not all run at
 * one speed.  The schedule (schedule.h) runs the passes: it hands out the
 * chunks, lets members take over the chunks of one that falls behind,
 * runs the serial part on the member that finishes a pass, and ends a
 * watched team that does not pay.
 */
#ifndef SELVANE_PASSES_H
#define SELVANE_PASSES_H

#include "sharing/costmodel.h"
#include "steps/protocol.h"

#include <cstdint>

/* An elimination as the passes see it. */
struct stepping {
    void *ctx;
    /*
     * The serial part: the decisions of the next step, from the candidates
     * for its pivot that the chunks of the last pass found (in order;
     * none before the first pass), and the groups of its pass.  False when
     * the elimination ends.  The first call gives the set-up pass.
     */
    bool (*nextpass)(void *ctx, const candidate *cands, int32_t ncands, passgroups &pass);
    /* Part of the pass under way, its candidate for the next pivot in best; true when an entry met equal nodes. */
    bool (*part)(void *ctx, passgroups part, candidate &best);
    passweights weights;  // what each position of each group costs
    int32_t r;            // the generator columns of every row and column
};

/*
 * Runs the elimination on up to `threads` members (the calling thread one
 * of them; watched: the default thread count, whose team ends when it does
 * not pay).  True when a part met equal nodes: the elimination then ended
 * after that pass.
 */
bool runpasses(const stepping &e, int threads, bool watched);

/*
 * An elimination E (steps/protocol.h) on the passes, with the routines of
 * k, its positions weighed by weights on r generator columns.  True when a
 * part met equal nodes.
 */
template <typename E>
bool runsteps(typename E::state &s, typename E::step &st, const typename E::buffers &b, const kernelset &k,
              passweights weights, int32_t r, int threads, bool watched)
{
    static_assert(keepsstepprotocol<E>());
    struct run {
        typename E::state &s;
        typename E::step &st;
        const typename E::buffers &b;
        const kernelset &k;
        enum { unplanned, setup, steps } phase;  // written twice only: the parts read it on every pass
    } w = {s, st, b, k, run::unplanned};
    const auto nextpass = [](void *ctx, const candidate *cands, int32_t ncands, passgroups &pass) {
        run &w = *static_cast<run *>(ctx);
        if (w.phase == run::unplanned) {
            w.phase = run::setup;
            pass = E::setupgroups(w.s);
            return true;
        }
        if (w.phase == run::setup) w.phase = run::steps;
        return E::decide(w.s, w.st, w.b, cands, ncands, pass);
    };
    const auto part = [](void *ctx, passgroups part, candidate &best) {
        run &w = *static_cast<run *>(ctx);
        return w.phase == run::setup ? E::setuppart(w.s, part.mid, best) : E::steppart(w.s, w.st, w.b, w.k, part, best);
    };
    return runpasses({&w, nextpass, part, weights, r}, threads, watched);
}

#endif
