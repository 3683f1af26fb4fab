/*
 * cpus.cpp -- the CPUs a call may have (cpus.h).
 */
#include "sharing/cpus.h"

#include "sharing/team.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

/* The CPUs online in the machine, read once: the count idlecpus starts from. */
int onlinecpus()
{
    static const int n = std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
    return n;
}

/*
 * /proc/loadavg, opened by the first call that asks and kept open (a read
 * from offset 0 gives the current figures each time, at a quarter of the
 * cost of opening it again); closed with the module.
 */
struct loadavgfile {
    std::atomic<int> fd{-1};

    int get()
    {
        int f = fd.load(std::memory_order_acquire);
        if (f >= 0) return f;
        f = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
        if (f < 0) return -1;
        int none = -1;
        if (!fd.compare_exchange_strong(none, f, std::memory_order_acq_rel)) {
            close(f);  // another host thread opened it first
            return none;
        }
        return f;
    }

    ~loadavgfile()
    {
        const int f = fd.exchange(-1);
        if (f >= 0) close(f);
    }
};

loadavgfile loadavg;

/* The threads running or ready to run in the machine this instant, from /proc/loadavg; -1 when unknown. */
int runningthreads()
{
    const int fd = loadavg.get();
    if (fd < 0) return -1;
    char text[128];
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return -1;
    text[n] = '\0';
    // "0.52 0.58 0.59 3/571 12345": the running count is the fourth field, before the slash.
    const char *p = text;
    for (int field = 0; field < 3; ++field) {
        p = std::strchr(p, ' ');
        if (p == nullptr) return -1;
        ++p;
    }
    char *end = nullptr;
    const long running = std::strtol(p, &end, 10);
    if (end == p || *end != '/') return -1;
    return static_cast<int>(std::min<long>(running, INT_MAX));
}

/*
 * The threads of this process that are running or ready to run, from the
 * state in /proc/self/task/<id>/stat; -1 when unknown.  Some tens of
 * microseconds with a few dozen threads, so read only when the machine
 * looks busy.
 */
int ownrunningthreads()
{
    DIR *tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return -1;
    int running = 0;
    for (const dirent *e; (e = readdir(tasks)) != nullptr;) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        char path[300], text[512];
        std::snprintf(path, sizeof path, "%s/stat", e->d_name);
        const int fd = openat(dirfd(tasks), path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        const ssize_t n = read(fd, text, sizeof text - 1);
        close(fd);
        if (n <= 0) continue;
        text[n] = '\0';
        // "id (name) S ...": the state follows the last parenthesis, as the name may hold one.
        const char *close = std::strrchr(text, ')');
        if (close != nullptr && close[1] == ' ' && close[2] == 'R') ++running;
    }
    closedir(tasks);
    return running;
}

}  // namespace

int usablecpus()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int idlecpus()
{
    const int usable = usablecpus();
    const int running = runningthreads();
    if (running < 0) return usable;
    // This thread, and the pool's threads that have not gone to sleep yet.
    const int awake = awakemembers();
    int others = std::max(0, running - 1 - std::max(0, awake));
    // When the machine looks busy, the host's own threads do not count:
    // a numerical library's threads spin for a while after their work (in
    // Octave, the BLAS's after every product), and are no other program.
    if (others > 0) {
        const int own = ownrunningthreads();
        if (own > 0) others = std::max(0, running - own);
    }
    return std::max(1, std::min(usable, onlinecpus() - others));
}
