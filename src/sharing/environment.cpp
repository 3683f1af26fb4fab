/*
 * environment.cpp -- SELVANE_KERNEL and SELVANE_NUM_THREADS (environment.h).
 */
#include "sharing/environment.h"

#include "sharing/cpus.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

kernel kernelfromenvironment()
{
    // A kernel by its name (kernels/kernelnames.h), as the CPU runs it (kernels.h: runnable); the
    // widest it runs for auto, unset or an unknown name.
    const kernelname *k = kernelnamed(std::getenv("SELVANE_KERNEL"));
    return k != nullptr ? runnable(k->id) : widest();
}

int threadsfromenvironment()
{
    const char *v = std::getenv("SELVANE_NUM_THREADS");
    if (v == nullptr || *v == '\0') return 0;
    const int cap = usablecpus();
    long n = 0;
    for (const char *p = v; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return 0;
        if (n < cap) n = 10 * n + (*p - '0');  // past the cap the value no longer matters
    }
    return n == 0 ? 0 : static_cast<int>(std::min<long>(n, cap));
}
