/*
 * scratch.cpp -- the scratch-storage checks of scratch.h.
 */
#include "support/scratch.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <thread>

namespace scratch {

int64_t peakbytes(const mexhost::callresult &r)
{
    // Sizes by address, since a release is looked up by its block alone; the log must be in call
    // order.
    std::map<const void *, int64_t> held;
    int64_t now = 0, peak = 0;
    for (const mexhost::blockevent &e : r.log) {
        if (e.alloc) {
            const int64_t bytes = static_cast<int64_t>(e.count) * static_cast<int64_t>(e.size);
            held[e.block] = bytes;
            now += bytes;
            peak = std::max(peak, now);
        } else {
            // A release of an unrecorded block changes nothing, and erasing the entry keeps a
            // second release from being subtracted twice.
            auto it = held.find(e.block);
            if (it != held.end()) {
                now -= it->second;
                held.erase(it);
            }
        }
    }
    return peak;
}

int threadcount()
{
    // hardware_concurrency may return 0 when the count is unknown.
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const char *v = std::getenv("SELVANE_NUM_THREADS");
    if (v == nullptr) return cores;
    char *end = nullptr;
    const long n = std::strtol(v, &end, 10);
    // Empty text, trailing characters as in "4x", and values outside 1..4096 all fall back to the
    // cores.
    if (end == v || *end != '\0' || n < 1 || n > 4096) return cores;
    // A setting below the core count does not lower the result: 2 on 8 cores gives 8.
    return std::max(cores, static_cast<int>(n));
}

// Length 10 with 2 threads gives 8 * 176 + 8192 = 9600 bytes.
int64_t allowance(int64_t length, int threads) { return 8 * (16 * length + 16) + 4096 * int64_t(threads); }

std::string boundtrouble(const mexhost::callresult &r, int64_t length)
{
    // The environment is read here, after the call, so it must still hold the call's setting.
    const int64_t peak = peakbytes(r), allowed = allowance(length, threadcount());
    if (peak > allowed)
        return "held " + std::to_string(peak) + " bytes of scratch at once, allowed " + std::to_string(allowed) +
               " for vectors of length " + std::to_string(length);
    return "";
}

std::string trouble(const mexhost::callresult &r, int64_t length)
{
    // Blocks left are reported first, and the bound then goes unchecked.
    if (r.leftblocks != 0) return std::to_string(r.leftblocks) + " scratch blocks left";
    return boundtrouble(r, length);
}

}  // namespace scratch
