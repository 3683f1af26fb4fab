/*
 * schedule.h -- a call's work shared out over a team in passes.
 *
 * The work is a sequence of passes.  A pass is a set of chunks that do not
 * depend on one another, so the members do them in any order: each member
 * first the chunks of its own share (a contiguous run, so that a member
 * tends to get the same rows from pass to pass), then any chunk of another
 * share that nobody has started.  Between two passes the member that
 * finished the last chunk runs the serial part alone: it reads what the
 * pass left, takes the decisions, and plans the next pass.  So a member
 * that is late, or off its CPU, holds up no one but the chunk it has
 * started, and nobody waits at a meeting for members that have nothing to
 * do.  Neither the chunks nor the serial part may call the host.
 */
#ifndef SELVANE_SCHEDULE_H
#define SELVANE_SCHEDULE_H

#include "steps/range.h"

#include <cstdint>

/* The most chunks a pass may have. */
const int32_t maxchunks = 4096;

/*
 * The shares of a team of `threads`: one a member, up to maxshares (further
 * members only take over chunks of others).  Share s of a pass of n chunks
 * holds chunks sharestart(n, s, shares) .. sharestart(n, s+1, shares)-1,
 * and member t's own share is share t.
 */
const int maxshares = 64;
inline int teamshares(int threads) { return threads < maxshares ? threads : maxshares; }
inline int32_t sharestart(int32_t n, int s, int shares) { return int32_t(int64_t(n) * s / shares); }

struct schedule {
    void *ctx;
    /* Chunk c of the pass under way. */
    void (*chunk)(void *ctx, int32_t c);
    /* The serial part: the next pass's number of chunks (1..maxchunks), or 0 when the work is done. */
    int32_t (*plan)(void *ctx);
    /*
     * The work of the pass just planned, in a unit of the caller's choice;
     * null when the team is not to be watched (see runschedule).
     */
    double (*work)(void *ctx);
};

/*
 * Runs the schedule on up to `threads` members, the calling thread one of
 * them, from its first plan to the plan that ends it.  Returns when every
 * member has let go of the work.
 *
 * A watched schedule first runs some passes on the calling thread alone,
 * timing its work, and then watches the team: when two stretches of
 * passes in a row go slower on the team than they went alone (other
 * programs keep the CPUs busy, or the passes hold too little work), the
 * team ends and the calling thread does the rest alone.  So a team never
 * costs much more than one thread, at most two stretches of passes.
 */
void runschedule(const schedule &w, int threads);

/* A steady clock in seconds, by which the schedule and its work time themselves. */
double seconds();

/* Chunk c of n over positions lo..hi-1: whole vectors of `align` positions from lo, the rest in the last. */
inline range chunkof(int32_t lo, int32_t hi, int32_t c, int32_t n, int32_t align)
{
    const int64_t len = hi - lo;
    auto cut = [&](int32_t u) { return u >= n ? hi : lo + int32_t(len * u / n / align * align); };
    return {cut(c), cut(c + 1)};
}

#endif
