// The schedule on its own: every chunk of every pass done exactly once,
// the serial part alone and after the whole of its pass, on teams of any
// size, watched or not, with members that fall behind.  The chunks hold
// almost no work, so a watched team goes slower than the calling thread
// alone, and ends part-way as a rule: the calling thread then does the
// rest.
#include "sharing/schedule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

const int32_t passes = 3000;

struct counted {
    std::vector<int32_t> chunks;         // per pass
    std::vector<size_t> first;           // per pass: where its chunks' counts start in done
    std::vector<std::atomic<int>> done;  // per chunk of every pass: how often it ran
    int32_t pass = -1;                   // the pass under way, as the serial part planned it
    std::atomic<int> inplan{0};
    std::atomic<int> seen{0};  // chunks the serial part found done when it planned
    int overlaps = 0, short_ = 0;
    bool slow = false;  // now and then a chunk takes a while, as on a CPU that other programs share

    counted()
    {
        size_t total = 0;
        for (int32_t p = 0; p < passes; ++p) {
            chunks.push_back(1 + (p * 37) % (p % 500 == 499 ? maxchunks : 41));
            first.push_back(total);
            total += size_t(chunks.back());
        }
        done = std::vector<std::atomic<int>>(total);
    }
    std::atomic<int> &count(int32_t p, int32_t c) { return done[first[size_t(p)] + size_t(c)]; }
};

void chunk(void *ctx, int32_t c)
{
    counted &k = *static_cast<counted *>(ctx);
    if (k.slow && c % 17 == 3 && k.pass % 97 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
    k.count(k.pass, c).fetch_add(1, std::memory_order_relaxed);
}

int32_t plan(void *ctx)
{
    counted &k = *static_cast<counted *>(ctx);
    if (k.inplan.fetch_add(1) != 0) ++k.overlaps;
    if (k.pass >= 0) {
        int got = 0;
        for (int32_t c = 0; c < k.chunks[size_t(k.pass)]; ++c)
            got += k.count(k.pass, c).load(std::memory_order_relaxed);
        if (got != k.chunks[size_t(k.pass)]) ++k.short_;
    }
    ++k.pass;
    k.inplan.fetch_sub(1);
    return k.pass < passes ? k.chunks[size_t(k.pass)] : 0;
}

double work(void *ctx)
{
    const counted &k = *static_cast<const counted *>(ctx);
    return double(k.chunks[size_t(k.pass)]);
}

TEST(Schedule, EveryChunkOnceAndThePlanAfterItsWholePass)
{
    for (const bool watched : {false, true})
        for (const bool slow : {false, true})
            for (const int threads : {1, 2, 3, 7, 16}) {
                SCOPED_TRACE(std::to_string(threads) + " threads" + (watched ? ", watched" : "") +
                             (slow ? ", slow chunks" : ""));
                counted k;
                k.slow = slow;
                runschedule(schedule{&k, chunk, plan, watched ? work : nullptr}, threads);
                EXPECT_EQ(k.pass, passes);
                EXPECT_EQ(k.overlaps, 0);
                EXPECT_EQ(k.short_, 0);
                int wrong = 0;
                for (const std::atomic<int> &d : k.done) wrong += d.load() != 1;
                EXPECT_EQ(wrong, 0);
            }
}

}  // namespace
