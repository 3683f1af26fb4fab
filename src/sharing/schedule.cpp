/*
 * schedule.cpp -- passes of chunks over a team (see schedule.h).
 *
 * The members learn of a pass from one word, which holds the pass's number
 * and its chunk count, and wait for the next through the team's signal.
 * From the number and the count alone every member knows the shares
 * (share s holds chunks n*s/S .. n*(s+1)/S-1), so the serial part writes
 * nothing for the members to fetch but its own state and that word.
 *
 * Tagged counters.  Every counter below is a word of two halves: the number
 * of the pass it counts for, and the count.  A member that finds an older
 * pass's number there takes the count as zero.  A member still busy with an
 * old pass finds a newer number and does nothing: it can never claim or
 * count for a pass it has not seen.
 *
 * Claims.  Each share has a claim counter: the next chunk of the share.  A
 * member takes the chunks of its own share first (so that it tends to get
 * the same rows from pass to pass), then chunks of other shares that nobody
 * has started.
 *
 * Completion, by a tree.  Each share counts its finished chunks, whoever
 * did them; the member that finishes a share counts it into the share's
 * group of four, the member that finishes a group counts it at the root,
 * and the member that finishes the root runs the serial part, which
 * therefore sees everything the pass wrote.  No counter has more than a
 * few members meeting at it.
 */
#include "sharing/schedule.h"

#include "sharing/team.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

const int groupsize = 4;
const int maxgroups = maxshares / groupsize;

struct alignas(64) counter {
    std::atomic<uint64_t> word{0};
};

struct teamwork {
    const schedule *w;
    int shares;
    counter claimed[maxshares];
    counter finished[maxshares];
    counter groups[maxgroups];
    counter root;
    std::atomic<bool> ended{false};
    alignas(64) std::atomic<uint64_t> current{0};  // the pass under way: its number above, its chunk count below
    uint32_t pass = 0;                             // the serial part's own count of passes
    int32_t left = 0;                              // a pass planned for the calling thread alone
    teamsignal signal;
    // Watching the team (serial part only): the calling thread's pace alone, and the stretch under way.
    bool watched = false;
    double alonepace = 0.0;  // work per second
    double since = 0.0, lastwork = 0.0, stretchwork = 0.0, stretchstart = 0.0;
    int32_t stretchpasses = 0;
    bool lostlast = false;  // the last stretch went slower than alone
};

uint64_t taggedcount(uint32_t pass, int32_t n) { return uint64_t(pass) << 32 | uint32_t(n); }

/*
 * Counter c in pass `pass`: add `add` to its count if that stays within
 * `limit`, and return the count it had; -1 when it would not, or when the
 * counter counts for a newer pass already.
 */
int32_t addwithin(counter &c, uint32_t pass, int32_t add, int32_t limit)
{
    uint64_t v = c.word.load(std::memory_order_relaxed);
    for (;;) {
        const uint32_t tag = uint32_t(v >> 32);
        if (tag != pass && int32_t(tag - pass) > 0) return -1;
        const int32_t count = tag == pass ? int32_t(uint32_t(v)) : 0;
        if (count + add > limit) return -1;
        if (c.word.compare_exchange_weak(v, taggedcount(pass, count + add), std::memory_order_acq_rel,
                                         std::memory_order_relaxed))
            return count;
    }
}

int32_t sharesize(int32_t n, int s, int shares) { return sharestart(n, s + 1, shares) - sharestart(n, s, shares); }

/* The shares of group g that hold chunks, and the groups that do. */
int busyshares(int32_t n, int g, int shares)
{
    int k = 0;
    for (int s = g * groupsize; s < std::min(shares, (g + 1) * groupsize); ++s) k += sharesize(n, s, shares) > 0;
    return k;
}

int busygroups(int32_t n, int shares)
{
    int k = 0;
    for (int g = 0; g * groupsize < shares; ++g) k += busyshares(n, g, shares) > 0;
    return k;
}

/*
 * Stretches over which a team's pace is taken: enough passes and enough
 * time that one slow pass or a clock's grain does not decide; the first
 * passes after the team starts (its members waking) are left out.  One
 * slow stretch does not end the team, two in a row do: a member that
 * wakes late, or a burst of another program, slows one stretch of a team
 * that pays over the call.
 */
const int32_t stretchleast = 256;
const double stretchtime = 2e-3;
const int32_t warmup = 32;

/* After the pass that plan has just planned: whether the team still pays. */
bool teampays(teamwork &tw)
{
    const double now = seconds();
    if (tw.stretchpasses++ < 0) {  // still warming up
        tw.stretchstart = now;
        tw.lastwork = tw.w->work(tw.w->ctx);
        return true;
    }
    tw.stretchwork += tw.lastwork;  // the pass that has just finished
    tw.lastwork = tw.w->work(tw.w->ctx);
    if (tw.stretchpasses < stretchleast || now - tw.stretchstart < stretchtime) return true;
    const double pace = tw.stretchwork / (now - tw.stretchstart);
    tw.stretchpasses = 0;
    tw.stretchwork = 0.0;
    tw.stretchstart = now;
    const bool lost = !(pace > tw.alonepace), ends = lost && tw.lostlast;
    tw.lostlast = lost;
    return !ends;
}

/* The serial part: plan the next pass and publish it (or the end, or the team's end). */
void advance(teamwork &tw)
{
    int32_t n = tw.w->plan(tw.w->ctx);
    if (n > 0 && tw.watched && !teampays(tw)) {
        tw.left = n;  // the calling thread does it, and the rest
        n = 0;
    }
    const uint32_t pass = ++tw.pass;  // read before the pass is published: a member may plan the next one at once
    if (n <= 0) tw.ended.store(true, std::memory_order_relaxed);
    tw.current.store(taggedcount(pass, std::max(n, 0)), std::memory_order_release);
    publish(tw.signal, pass);
}

/*
 * One chunk of share s done: count it, and up the tree what it completes.
 * True when it completed the pass, whose serial part has then been run.
 */
bool finish(teamwork &tw, uint32_t pass, int32_t n, int s, int32_t chunks)
{
    const int32_t size = sharesize(n, s, tw.shares);
    if (addwithin(tw.finished[s], pass, chunks, size) + chunks != size) return false;
    const int g = s / groupsize, shares = busyshares(n, g, tw.shares), groups = busygroups(n, tw.shares);
    if (addwithin(tw.groups[g], pass, 1, shares) + 1 != shares) return false;
    if (addwithin(tw.root, pass, 1, groups) + 1 != groups) return false;
    advance(tw);
    return true;
}

/*
 * The pass word once it differs from `seen`, or `seen` itself when it has
 * not changed after `patience` seconds of spinning; with sleep, sleeps on
 * the signal after that until it does change.
 */
uint64_t nextpass(teamwork &tw, uint64_t seen, double patience, bool sleep)
{
    double until = 0.0;
    for (int k = 0;; ++k) {
        const uint64_t v = tw.current.load(std::memory_order_acquire);
        if (v != seen) return v;
        spinpause();
        if (k % 64 == 63) {  // the clock now and then: it costs more than a pause
            const double now = seconds();
            if (until == 0.0) until = now + patience;
            if (now > until) break;
        }
    }
    for (;;) {
        const uint32_t signalled = tw.signal.value.load(std::memory_order_acquire);
        const uint64_t v = tw.current.load(std::memory_order_acquire);
        if (v != seen || !sleep) return v;
        awaitchange(tw.signal, signalled);
    }
}

/* Chunks of share s: claim, do, count.  True when they completed the pass. */
bool takeshare(teamwork &tw, uint32_t pass, int32_t n, int s)
{
    const int32_t start = sharestart(n, s, tw.shares), size = sharesize(n, s, tw.shares);
    int32_t done = 0;
    for (int32_t c; (c = addwithin(tw.claimed[s], pass, 1, size)) >= 0; ++done) tw.w->chunk(tw.w->ctx, start + c);
    return done > 0 && finish(tw, pass, n, s, done);
}

/*
 * After its own share a member waits this long for the next pass, which
 * comes within microseconds when every member is on its CPU; only when the
 * pass is still under way after it does the member take chunks of other
 * shares, those of a member that is off its CPU (for a time slice, some
 * milliseconds).  Between passes a member spins for a while, then sleeps.
 */
const double stealafter = 20e-6;
const double sleepafter = 200e-6;

void member(void *ctx, int t, int)
{
    teamwork &tw = *static_cast<teamwork *>(ctx);
    uint64_t word = 0;
    for (;;) {
        word = nextpass(tw, word, sleepafter, true);
        if (tw.ended.load(std::memory_order_relaxed)) return;
        const uint32_t pass = uint32_t(word >> 32);
        const int32_t n = int32_t(uint32_t(word));
        if (takeshare(tw, pass, n, t % tw.shares)) continue;
        if (nextpass(tw, word, stealafter, false) != word) continue;
        for (int u = 1; u < tw.shares; ++u)
            if (takeshare(tw, pass, n, (t + u) % tw.shares)) break;
    }
}

/*
 * The passes on the calling thread alone, from one of n chunks, up to the
 * end or, when `passes` > 0, until that many have been timed (after a few
 * left out, whose caches are cold): returns the next pass's chunk count
 * (0 at the end), and the pace alone in *pace.
 */
int32_t alone(const schedule &w, int32_t n, int32_t passes, double *pace)
{
    const int32_t skip = passes > 0 ? 4 : 0;
    double start = 0.0, work = 0.0;
    for (int32_t k = 0; n > 0 && (passes <= 0 || k < skip + passes); ++k) {
        if (k == skip) start = seconds();
        if (k >= skip && passes > 0) work += w.work(w.ctx);
        for (int32_t c = 0; c < n; ++c) w.chunk(w.ctx, c);
        n = w.plan(w.ctx);
    }
    if (passes > 0) *pace = work / std::max(seconds() - start, 1e-9);
    return n;
}

/* Passes timed alone before a watched team starts. */
const int32_t timedalone = 64;

}  // namespace

double seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void runschedule(const schedule &w, int threads)
{
    int32_t n = w.plan(w.ctx);
    if (threads <= 1) {
        alone(w, n, 0, nullptr);
        return;
    }
    teamwork tw;
    tw.watched = w.work != nullptr;
    if (tw.watched) n = alone(w, n, timedalone, &tw.alonepace);
    if (n <= 0) return;
    tw.w = &w;
    tw.shares = teamshares(threads);
    tw.stretchpasses = -warmup;
    // The first pass, planned on the calling thread, is published before any member starts.
    tw.pass = 1;
    tw.current.store(taggedcount(1, n), std::memory_order_relaxed);
    tw.signal.value.store(1, std::memory_order_release);
    runteam(threads, member, &tw);
    alone(w, tw.left, 0, nullptr);
}
