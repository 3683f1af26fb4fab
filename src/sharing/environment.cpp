/*
 * environment.cpp -- SELVANE_KERNEL and SELVANE_NUM_THREADS (environment.h).
 */
#include "sharing/environment.h"

#include "sharing/cpus.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

kernel kernelfromenvironment() { return kernelfor(std::getenv("SELVANE_KERNEL")); }

int threadsfromenvironment()
{
    const char *v = std::getenv("SELVANE_NUM_THREADS");
    if (v == nullptr || *v == '\0') return 0;
    const int cap = usablecpus();
    long n = 0;
    for (const char *p = v; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return 0;
        // With a cap of 8, "123" goes 1, 12 and stays there: n remains below 10 * cap, so long
        // digit strings cannot overflow.
        if (n < cap) n = 10 * n + (*p - '0');  // past the cap the value no longer matters
    }
    return n == 0 ? 0 : static_cast<int>(std::min<long>(n, cap));
}
