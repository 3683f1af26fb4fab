/*
 * unloadtest.cpp -- unloads a MEX-file the way a host does (dlclose) while
 * the threads of its pool are alive, and checks that nothing of it runs
 * afterwards.
 *
 *   unloadtest <selvane MEX-file> <cauchysolve MEX-file>
 *
 * Each round loads the MEX-file, makes threaded calls and unloads it at
 * once, while the pool's members are still awake (they spin for some tens
 * of microseconds after a call) or asleep in the kernel:
 *   - dlclose straight after a threaded call on the loading thread;
 *   - dlclose straight after a threaded call made by another host thread,
 *     which has ended (the pool's members outlive the thread whose call
 *     created them);
 *   - dlclose after the members have gone to sleep.
 * After each dlclose the file must be gone from the process's mappings and
 * the process must have no thread but the loading one: a member still
 * running the module's code would fault on the unmapped text, and one
 * waiting anywhere would still be counted.  Before it, the pool must have
 * had members, or the round would prove nothing.  Exits non-zero on any
 * failure, and is ended by an alarm after a minute if a round hangs.
 */
#include "mexhost.h"

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

int failures = 0;

void check(bool ok, const std::string &where, const std::string &what)
{
    if (!ok) {
        ++failures;
        std::fprintf(stderr, "FAIL %s: %s\n", where.c_str(), what.c_str());
    }
}

int threadcount()
{
    int n = 0;
    if (DIR *d = opendir("/proc/self/task")) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

// Whether the file (by its resolved path) is mapped into the process.
bool mapped(const std::string &file)
{
    char resolved[4096];
    if (realpath(file.c_str(), resolved) == nullptr) return false;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.size() >= std::strlen(resolved) &&
            line.compare(line.size() - std::strlen(resolved), std::string::npos, resolved) == 0)
            return true;
    return false;
}

using mexhost::array;
using mexhost::cplx;

// Inputs of a call that takes some milliseconds: mode 0 with n1 = 300,
// n2 = 300, or the solver on n = 400.
struct inputs {
    std::vector<array> a;
    std::vector<const mxArray *> p;
};

inputs eliminationinputs()
{
    const int n1 = 300, n2 = 300, r = 2, nx = n1 + 2 * n2, ny = 2 * n1 + n2;
    std::vector<cplx> x(nx), y(ny), G(nx * r), B(ny * r);
    for (int i = 0; i < nx; ++i) x[i] = std::polar(1.0, 6.283185307179586 * i / nx);
    for (int j = 0; j < ny; ++j) y[j] = std::polar(1.0, 6.283185307179586 * (j + 0.5) / ny);
    for (int i = 0; i < nx * r; ++i) G[i] = cplx(std::sin(1.0 + i), std::cos(3.0 * i));
    for (int j = 0; j < ny * r; ++j) B[j] = cplx(std::cos(2.0 + j), std::sin(5.0 * j));
    inputs in;
    in.a.push_back(mexhost::realscalar(0));
    in.a.push_back(mexhost::realscalar(n1));
    in.a.push_back(mexhost::realscalar(n2));
    in.a.push_back(mexhost::complexvector(x));
    in.a.push_back(mexhost::complexvector(y));
    in.a.push_back(mexhost::complexmatrix(nx, r, G));
    in.a.push_back(mexhost::complexmatrix(ny, r, B));
    in.a.push_back(mexhost::realscalar(1));
    for (const array &v : in.a) in.p.push_back(v.get());
    return in;
}

inputs solveinputs()
{
    const int n = 400, r = 2;
    std::vector<cplx> x(n), y(n), G(n * r), B(n * r), b(n);
    for (int i = 0; i < n; ++i) {
        x[i] = std::polar(1.0, 6.283185307179586 * i / n);
        y[i] = std::polar(1.0, 6.283185307179586 * (i + 0.5) / n);
        b[i] = cplx(std::sin(0.5 + i), 0.25);
    }
    for (int i = 0; i < n * r; ++i) {
        G[i] = cplx(std::sin(1.0 + i), std::cos(3.0 * i));
        B[i] = cplx(std::cos(2.0 + i), std::sin(5.0 * i));
    }
    inputs in;
    in.a.push_back(mexhost::complexvector(x));
    in.a.push_back(mexhost::complexvector(y));
    in.a.push_back(mexhost::complexmatrix(n, r, G));
    in.a.push_back(mexhost::complexmatrix(n, r, B));
    in.a.push_back(mexhost::complexmatrix(n, 1, b));
    for (const array &v : in.a) in.p.push_back(v.get());
    return in;
}

enum class moment { straightafter, otherhost, asleep };

const char *name(moment m)
{
    switch (m) {
    case moment::straightafter: return "straight after a threaded call";
    case moment::otherhost: return "straight after another host thread's call";
    case moment::asleep: return "with the members asleep";
    }
    return "?";
}

void round(const std::string &file, bool solver, moment when, int baseline)
{
    const std::string where = file + (solver ? " (solver)" : "") + ", unloaded " + name(when);
    void *module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        check(false, where, std::string("dlopen: ") + dlerror());
        return;
    }
    auto fn = reinterpret_cast<mexhost::gateway>(dlsym(module, "mexFunction"));
    check(fn != nullptr, where, "no mexFunction");
    if (fn == nullptr) return;
    const inputs in = solver ? solveinputs() : eliminationinputs();
    const int nlhs = solver ? 1 : 5;
    auto call = [&](const char *who) {
        const mexhost::callresult r = mexhost::call(fn, nlhs, in.p);
        check(r.ok(), where, std::string(who) + " raised \"" + r.error + "\"");
    };
    call("the first call");
    // Counted now, so that the second call is followed by dlclose at once.
    const int members = threadcount() - baseline;
    check(members > 0, where, "the pool had no threads: nothing to unload");
    if (when == moment::otherhost) {
        std::thread other([&] { call("the other host thread's call"); });
        other.join();
    } else {
        call("the call");
    }
    if (when == moment::asleep) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (dlclose(module) != 0) check(false, where, std::string("dlclose: ") + dlerror());
    check(!mapped(file), where, "still mapped after dlclose: the module was not unloaded");
    // A joined thread's entry in /proc may outlive its join by a moment.
    for (int wait = 0; wait < 200 && threadcount() != baseline; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    check(threadcount() == baseline, where, std::to_string(threadcount() - baseline) + " threads left after dlclose");
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <selvane MEX-file> <cauchysolve MEX-file>\n", argv[0]);
        return 2;
    }
    // A member left waiting on a module that is gone can hang the next
    // round: a hang is a failure too.
    alarm(60);
    // Four threads at every size, whatever the load of the machine.
    setenv("SELVANE_NUM_THREADS", "4", 1);
    const int baseline = threadcount();
    for (int repeat = 0; repeat < 5; ++repeat)
        for (moment when : {moment::straightafter, moment::otherhost, moment::asleep}) {
            round(argv[1], false, when, baseline);
            round(argv[2], true, when, baseline);
        }
    if (failures != 0) {
        std::fprintf(stderr, "%d checks failed\n", failures);
        return 1;
    }
    std::printf("unloaded 30 times with the pool's threads alive: nothing of the module ran after\n");
    return 0;
}
