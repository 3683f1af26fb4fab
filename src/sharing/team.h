/*
 * team.h -- the threads of a call's team.
 *
 * Threads.  A team is the calling thread, as member 0, and members 1.. from
 * a pool of threads that lives as long as the module: created the first
 * time a call wants them, reused by every later call, and asleep in the
 * kernel (a futex wait) between calls, after a short spin that catches calls
 * in quick succession.  Waking a team costs the caller one system call, and
 * none when the members are still awake: the caller wakes two members and
 * every member woken wakes two more, so that the wake-ups run on several
 * CPUs at once.  A member that has finished its share stays awake until
 * its call is over, so that the next call finds it awake.  Members never call the host (no mx or mex
 * function, no allocation, no error): they report through memory that member
 * 0 reads once runteam has returned.
 *
 * The pool belongs to one team at a time.  A call that finds it taken (by
 * another host thread, or from inside a member) runs on its calling thread
 * alone, with T = 1.  The pool's threads are stopped and joined by the
 * destructor of a static object, which runs when the host unloads the module
 * (dlclose) and when the process exits, so nothing of the module runs once
 * it is gone.  A child of fork() has none of the pool's threads: the child
 * starts with an empty pool (pthread_atfork) and creates its own if it
 * calls.  The threads block every signal but those of their own faults, so
 * that the host's handlers of the others run on the host's own threads.
 */
#ifndef SELVANE_TEAM_H
#define SELVANE_TEAM_H

#include <atomic>
#include <cstdint>

/* One pause of a spinning wait. */
void spinpause();

/* A word the members of a team wait on and publish through. */
struct alignas(64) teamsignal {
    std::atomic<uint32_t> value{0};
    std::atomic<uint32_t> sleepers{0};
};

/*
 * Returns s.value once it differs from `seen` (acquire).  Spins with pause
 * instructions for some tens of microseconds, then sleeps in the kernel on
 * the value word (a futex) without using the CPU until a publish wakes it.
 */
uint32_t awaitchange(teamsignal &s, uint32_t seen);

/* s.value = v (release), then wakes every member asleep on s; no system call when none sleeps. */
void publish(teamsignal &s, uint32_t v);

/*
 * Runs body(ctx, t, T) for t = 0..T-1, member 0 on the calling thread, and
 * returns T once all members have returned from body; what they wrote is
 * then visible to the caller.  T <= threads, and fewer when the system
 * refuses to start more threads, and 1 when threads <= 1 or the pool is in
 * use by another team.  Every member runs with the calling thread's
 * floating-point environment.  At most maxmembers members.
 */
const int maxmembers = 256;
int runteam(int threads, void (*body)(void *ctx, int t, int T), void *ctx);

/* The pool's threads that are awake now (spinning or at work): the CPUs the module itself keeps busy. */
int awakemembers();

#endif
