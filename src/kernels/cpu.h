/*
 * cpu.h -- what this CPU runs: the one check of the instruction sets that
 * the kernels, the tests and the benchmarks all ask.
 *
 * SELVANE_CPU_WITHOUT, read at every check, is for testing only: it makes
 * the check report a CPU with less than this one has, so that the choice
 * of kernel and every test and benchmark can be run as on such a CPU.  It
 * only removes features, never adds one.  Its value is the name of a kernel
 * that has a check here (kernelnames.h): the CPU then runs neither that
 * kernel nor any of more lanes,
 *   avx512   no AVX-512 (a CPU with AVX2 at most);
 *   avx2     no AVX2, and so no AVX-512 either (SSE2 alone);
 * unset or any other value removes nothing.
 */
#ifndef SELVANE_CPU_H
#define SELVANE_CPU_H

/* Whether this CPU runs AVX2 code, less what SELVANE_CPU_WITHOUT removes. */
bool hasavx2();

/*
 * Whether it runs the AVX-512 code of the kernels: every extension they are
 * compiled for (F, DQ, VL and BW), not the foundation alone; less what
 * SELVANE_CPU_WITHOUT removes.
 */
bool hasavx512();

#endif
