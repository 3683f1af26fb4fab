/*
 * cpus.h -- the CPUs a call may have: those the process may run on, and of
 * them those that other programs leave free.
 */
#ifndef SELVANE_CPUS_H
#define SELVANE_CPUS_H

/* The CPUs this process may run on (sched_getaffinity), at least 1. */
int usablecpus();

/*
 * Of the usable CPUs, how many other programs do not keep busy right now:
 * at least 1, at most usablecpus().  The machine's CPUs less the threads
 * that are running or ready to run this instant (the kernel's count, from
 * /proc/loadavg), not counting the calling thread and the pool's members
 * that are still awake.  A snapshot, cheap enough for every call (one read
 * of a small /proc file, some microseconds); usablecpus() when the count
 * cannot be read.
 */
int idlecpus();

#endif
