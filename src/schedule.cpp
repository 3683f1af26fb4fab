/*
 * schedule.cpp -- passes of chunks over a team (see schedule.h).
 *
 * Claims.  Each share has a counter word: the pass's number in the high 32
 * bits, then the next chunk of the share and the end of the share, 16 bits
 * each.  A member claims a chunk by raising the next chunk of a counter
 * that carries the number of its pass; the serial part sets every counter
 * for the next pass before it publishes the pass, so a member still busy
 * with an old pass can never claim a chunk of a new one.
 *
 * Completion.  Every member counts its finished chunks into one counter;
 * the member whose count completes the pass runs the serial part, which
 * therefore sees everything the pass wrote, and publishes the next pass
 * (or the end) through the team's signal, on which idle members wait.
 */
#include "schedule.h"

#include "team.h"

#include <algorithm>
#include <atomic>

namespace {

/* Shares: one per member, up to this many; further members only take chunks of others. */
const int maxshares = 64;

struct alignas(64) share {
    std::atomic<uint64_t> word{0};
};

struct teamwork {
    const schedule *w;
    int shares;
    share counter[maxshares];
    alignas(64) std::atomic<uint32_t> done{0};
    int32_t nchunks = 0;  // of the pass under way
    uint32_t pass = 0;    // its number
    std::atomic<bool> ended{false};
    teamsignal signal;
};

uint64_t counterword(uint32_t pass, int32_t next, int32_t end)
{
    return uint64_t(pass) << 32 | uint64_t(next) << 16 | uint64_t(end);
}

/* The next chunk of counter s in pass `pass`, or -1 when it has none left. */
int32_t claim(share &s, uint32_t pass)
{
    uint64_t v = s.word.load(std::memory_order_relaxed);
    for (;;) {
        const int32_t next = int32_t(v >> 16 & 0xffff), end = int32_t(v & 0xffff);
        if (uint32_t(v >> 32) != pass || next >= end) return -1;
        if (s.word.compare_exchange_weak(v, v + (uint64_t(1) << 16), std::memory_order_acq_rel,
                                         std::memory_order_relaxed))
            return next;
    }
}

/* The serial part: plan the next pass, set the counters, publish. */
void advance(teamwork &tw)
{
    const int32_t n = tw.w->plan(tw.w->ctx);
    ++tw.pass;
    if (n <= 0) {
        tw.ended.store(true, std::memory_order_relaxed);
    } else {
        tw.nchunks = n;
        tw.done.store(0, std::memory_order_relaxed);
        for (int s = 0; s < tw.shares; ++s)
            tw.counter[s].word.store(counterword(tw.pass, int32_t(int64_t(n) * s / tw.shares),
                                                 int32_t(int64_t(n) * (s + 1) / tw.shares)),
                                     std::memory_order_relaxed);
    }
    publish(tw.signal, tw.pass);
}

/* Member t's chunks of pass `pass`: its own share first, then the others'. */
void work(teamwork &tw, int t, uint32_t pass)
{
    for (int u = 0; u < tw.shares; ++u) {
        share &s = tw.counter[(t + u) % tw.shares];
        for (int32_t c; (c = claim(s, pass)) >= 0;) {
            const uint32_t n = uint32_t(tw.nchunks);
            tw.w->chunk(tw.w->ctx, c);
            if (tw.done.fetch_add(1, std::memory_order_acq_rel) + 1 == n) {
                advance(tw);
                return;
            }
        }
    }
}

void member(void *ctx, int t, int)
{
    teamwork &tw = *static_cast<teamwork *>(ctx);
    uint32_t seen = 0;
    for (;;) {
        seen = awaitchange(tw.signal, seen);
        if (tw.ended.load(std::memory_order_relaxed)) return;
        work(tw, t, seen);
    }
}

}  // namespace

void runschedule(const schedule &w, int threads)
{
    int32_t n = w.plan(w.ctx);
    if (threads <= 1) {
        while (n > 0) {
            for (int32_t c = 0; c < n; ++c) w.chunk(w.ctx, c);
            n = w.plan(w.ctx);
        }
        return;
    }
    if (n <= 0) return;
    teamwork tw;
    tw.w = &w;
    tw.shares = std::min(threads, maxshares);
    // The first pass, planned on the calling thread, is published before any member starts.
    tw.pass = 1;
    tw.nchunks = n;
    for (int s = 0; s < tw.shares; ++s)
        tw.counter[s].word.store(counterword(1, int32_t(int64_t(n) * s / tw.shares), int32_t(int64_t(n) * (s + 1) / tw.shares)),
                                 std::memory_order_relaxed);
    tw.signal.value.store(1, std::memory_order_release);
    runteam(threads, member, &tw);
}
