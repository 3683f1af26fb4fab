/*
 * cpu.cpp -- what this CPU runs (cpu.h).
 */
#include "kernels/cpu.h"

#include <cstdlib>
#include <cstring>

namespace {

/* Whether the CPU has an instruction-set feature (none off x86). */
#if defined(__x86_64__) || defined(__i386__)
#define SELVANE_CPUHAS(feature) __builtin_cpu_supports(feature)
#else
#define SELVANE_CPUHAS(feature) false
#endif

/* The widest instruction set that SELVANE_CPU_WITHOUT leaves: 2 all, 1 up to AVX2, 0 below AVX2. */
int allowed()
{
    const char *v = std::getenv("SELVANE_CPU_WITHOUT");
    if (v == nullptr) return 2;
    if (std::strcmp(v, "avx512") == 0) return 1;
    if (std::strcmp(v, "avx2") == 0) return 0;
    return 2;
}

}  // namespace

bool hasavx2() { return allowed() >= 1 && SELVANE_CPUHAS("avx2"); }

bool hasavx512()
{
    return allowed() >= 2 && SELVANE_CPUHAS("avx512f") && SELVANE_CPUHAS("avx512dq") && SELVANE_CPUHAS("avx512vl") &&
           SELVANE_CPUHAS("avx512bw");
}
