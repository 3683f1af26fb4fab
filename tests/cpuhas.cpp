// cpuhas -- runs a test only where this CPU runs the kernel it is for, by
// the module's own check of the CPU (kernels/cpu.h, SELVANE_CPU_WITHOUT
// included):
//
//   cpuhas KERNEL COMMAND [ARGS...]   runs COMMAND where the CPU runs KERNEL
//                                     (a name of kernels/kernelnames.h, such
//                                     as avx2 or avx512); else prints why not
//                                     and exits 77, which ctest counts as a
//                                     skip (SKIP_RETURN_CODE)
//   cpuhas                            prints the kernels the CPU runs
#include "kernels/kernelnames.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc == 1) {
        std::printf("%s\n", kernelsthiscpuruns().c_str());
        return 0;
    }
    const kernelname *k = kernelnamed(argv[1]);
    if (argc < 3 || k == nullptr) {
        std::fprintf(stderr, "usage: %s [KERNEL COMMAND [ARGS...]], KERNEL one of", argv[0]);
        for (const kernelname &n : kernelnames) std::fprintf(stderr, " %s", n.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    if (!cpuruns(*k)) {
        std::printf("skipped: %s\n", whymissing(*k).c_str());
        return 77;
    }
    execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    return 127;
}
