/*
 * cpu.cpp -- what this CPU runs (cpu.h).
 */
#include "kernels/cpu.h"

#include "kernels/kernelnames.h"

#include <cstdlib>

namespace {

/* Whether the CPU has an instruction-set feature (none off x86). */
#if defined(__x86_64__) || defined(__i386__)
#define SELVANE_CPUHAS(feature) __builtin_cpu_supports(feature)
#else
#define SELVANE_CPUHAS(feature) false
#endif

/*
 * Whether SELVANE_CPU_WITHOUT removes kernel k: it names a kernel that has
 * a check of the CPU (kernelnames.h), and removes that one and every kernel
 * of more lanes.
 */
bool removed(kernel k)
{
    const kernelname *without = kernelnamed(std::getenv("SELVANE_CPU_WITHOUT"));
    return without != nullptr && without->runs != nullptr && kernelnameof(k).lanes >= without->lanes;
}

}  // namespace

bool hasavx2() { return !removed(kernel::avx2) && SELVANE_CPUHAS("avx2"); }

bool hasavx512()
{
    return !removed(kernel::avx512) && SELVANE_CPUHAS("avx512f") && SELVANE_CPUHAS("avx512dq") &&
           SELVANE_CPUHAS("avx512vl") && SELVANE_CPUHAS("avx512bw");
}
