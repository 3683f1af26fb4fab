/*
 * kernelnames.h -- the kernels by name: the one list of them, which the
 * module (SELVANE_KERNEL), the tests, the loader program, the fuzz target
 * and the benchmarks read, and which the CMake build (SELVANE_KERNELS,
 * SELVANE_OPTIONAL_KERNELS) and the Octave suites (octave/kernel_names.m)
 * read from this file, one kernel a line of the table below as it stands.
 *
 * A kernel is the reference's one value at a time (scalar) or a set of
 * vector routines; the vector sets that some x86-64 CPUs lack carry the
 * check of cpu.h that says whether this one runs them, the others none
 * (SSE2 is the baseline of every x86 build).  The table is in the order of
 * lanes, fewest first: SELVANE_CPU_WITHOUT removes a kernel and those after
 * it (cpu.h), and auto is the kernel of most lanes this CPU runs.
 */
#ifndef SELVANE_KERNELNAMES_H
#define SELVANE_KERNELNAMES_H

#include "kernels/cpu.h"

#include <cstring>
#include <string>

enum class kernel { scalar, sse2, avx2, avx512 };

struct kernelname {
    kernel id;
    const char *name;   // as SELVANE_KERNEL takes it
    const char *title;  // as messages write it
    int lanes;          // doubles at a time
    bool (*runs)();     // whether this CPU runs it; null: every x86-64 CPU does
    const char *needs;  // what a CPU must have to run it, for messages
};

constexpr int nkernels = 4;
inline constexpr kernelname kernelnames[nkernels] = {
    {kernel::scalar, "scalar", "scalar", 1, nullptr, "nothing"},
    {kernel::sse2, "sse2", "SSE2", 2, nullptr, "SSE2"},
    {kernel::avx2, "avx2", "AVX2", 4, hasavx2, "AVX2"},
    {kernel::avx512, "avx512", "AVX-512", 8, hasavx512, "AVX-512 F, DQ, VL and BW"},
};

/* Whether the table is as the readers take it: row i the entry of kernel i, in the order of lanes. */
constexpr bool kerneltableinorder()
{
    for (int i = 0; i < nkernels; ++i)
        if (int(kernelnames[i].id) != i || (i > 0 && kernelnames[i].lanes < kernelnames[i - 1].lanes)) return false;
    return true;
}
static_assert(kerneltableinorder(), "kernelnames: row i must be kernel i, in the order of lanes");

/* The entry of kernel k. */
inline const kernelname &kernelnameof(kernel k) { return kernelnames[int(k)]; }

/* The entry named `name` (as SELVANE_KERNEL spells it), or null when no kernel has that name. */
inline const kernelname *kernelnamed(const char *name)
{
    if (name != nullptr)
        for (const kernelname &k : kernelnames)
            if (std::strcmp(name, k.name) == 0) return &k;
    return nullptr;
}

/* Whether this CPU runs kernel k (cpu.h, SELVANE_CPU_WITHOUT included). */
inline bool cpuruns(const kernelname &k) { return k.runs == nullptr || k.runs(); }

/* For the notes of tests and benchmarks: the names of the kernels this CPU runs, space-separated. */
inline std::string kernelsthiscpuruns()
{
    std::string s;
    for (const kernelname &k : kernelnames)
        if (cpuruns(k)) s += (s.empty() ? "" : " ") + std::string(k.name);
    return s;
}

/* And why it does not run k: "this CPU runs no AVX-512 kernel (it needs ...)". */
inline std::string whymissing(const kernelname &k)
{
    std::string why = std::string("this CPU runs no ") + k.title + " kernel";
    if (std::strcmp(k.needs, k.title) != 0) why += std::string(" (it needs ") + k.needs + ")";
    return why;
}

#endif
