/*
 * team.h -- the threads of a call, and what the environment asks of them.
 *
 * Environment, read at every call on the calling thread:
 *   SELVANE_KERNEL       scalar | sse2 | avx2 | auto (default; also any
 *                        other value): auto is avx2 where the CPU has it,
 *                        else sse2; avx2 without AVX2 falls back to sse2.
 *   SELVANE_NUM_THREADS  N >= 1: N threads, capped at the CPUs this process
 *                        may use.  Unset or not a count: as many as pay.
 *
 * Members never call the host; they report through memory that the calling
 * thread reads once they have all returned.
 */
#ifndef SELVANE_TEAM_H
#define SELVANE_TEAM_H

#include "kernels.h"

#include <atomic>
#include <cstdint>

kernel kernelfromenvironment();

/* The CPUs this process may run on, at least 1. */
int usablecpus();

/* SELVANE_NUM_THREADS capped at usablecpus(); 0 when unset or not a positive count. */
int threadsfromenvironment();

/* Of the usable CPUs, how many other programs leave free now (at least 1). */
int idlecpus();

/* A word the members of a team wait on and publish through. */
struct alignas(64) teamsignal {
    std::atomic<uint32_t> value{0};
    std::atomic<uint32_t> sleepers{0};
};

/* Returns s.value once it differs from seen: spins a short while, then sleeps. */
uint32_t awaitchange(teamsignal &s, uint32_t seen);

/* s.value = v, waking every member that sleeps on s. */
void publish(teamsignal &s, uint32_t v);

/*
 * Runs body(ctx, t, T) for t = 0..T-1, member 0 on the calling thread, and
 * returns T once all members have returned.  T <= threads.
 */
int runteam(int threads, void (*body)(void *ctx, int t, int T), void *ctx);

#endif
