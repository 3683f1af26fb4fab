/*
 * team.h -- how a call runs: which kernel, on how many threads, and the
 * threads themselves.
 *
 * Kernels.  The scalar kernel is the plain step-by-step code, the reference
 * that every other path must match bit for bit; it always runs on the
 * calling thread alone.  The sse2 and avx2 kernels do the same operations on
 * 2 or 4 rows (or columns) at once, and run on a team of threads.  SSE2 is
 * the baseline of every x86 build; AVX2 code is compiled for that target
 * alone (function attributes, no build flags) and used only where the CPU
 * has it.  None of them fuses a multiply with an add.
 *
 * Environment, read at every call on the calling thread:
 *   SELVANE_KERNEL       scalar | sse2 | avx2 | auto (default; also any
 *                        other value): auto is avx2 where the CPU has it,
 *                        else sse2; avx2 without AVX2 falls back to sse2.
 *   SELVANE_NUM_THREADS  N >= 1: N threads at every size (fewer only when
 *                        the call has fewer rows of work than N).  Unset or
 *                        invalid: as many threads as pay, up to the CPUs
 *                        this process may run on; one for calls too small
 *                        for threads to pay, and where the members meet
 *                        at every step, no more than give each member a
 *                        good share of a step's work.
 *
 * Threads.  A team lives for one call: the calling thread starts the other
 * members, takes part as member 0, and joins them all before the call
 * returns or raises anything.  Members never call the host; they report
 * through memory that member 0 reads after the join.  Between steps the
 * members meet at a spinning barrier that yields when it waits long, so
 * that a machine with more threads than cores does not crawl.
 */
#ifndef SELVANE_TEAM_H
#define SELVANE_TEAM_H

#include <atomic>
#include <cstdint>

enum class kernel { scalar, sse2, avx2 };

struct corepath {
    kernel k;
    int threads;
};

/*
 * The kernel and thread count for a call whose work, in entry evaluations
 * and row updates, is about `work`, whose steps split into at most `rows`
 * parts, and whose members meet `meetings` times (0: only at the end).
 * Reads the environment now.
 */
corepath choosepath(double work, int64_t rows, double meetings);

/* The barrier a team meets at; each member keeps its own sense. */
struct alignas(64) teambarrier {
    std::atomic<int> arrived{0};
    char pad0[64 - sizeof(std::atomic<int>)];
    std::atomic<int> sense{0};
    char pad1[64 - sizeof(std::atomic<int>)];
    int members = 1;
};

/* Wait until all members have arrived; what each wrote before is then visible to all. */
void meet(teambarrier &b, int &sense);

/*
 * Runs body(ctx, t, T) on T members t = 0..T-1, member 0 on the calling
 * thread, and returns when all have returned.  T is `threads`, or fewer if
 * the system refuses to start more; body learns the T it runs with before
 * any member starts.  The members take the calling thread's floating-point
 * environment.
 */
void runteam(int threads, teambarrier &b, void (*body)(void *ctx, int t, int T), void *ctx);

#endif
