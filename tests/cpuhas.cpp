// cpuhas -- runs a test only where this CPU runs the kernel it is for, by
// the module's own check of the CPU (kernels/cpu.h, SELVANE_CPU_WITHOUT
// included):
//
//   cpuhas avx2|avx512 COMMAND [ARGS...]   runs COMMAND where the CPU runs
//                                          that kernel; else prints why not
//                                          and exits 77, which ctest counts
//                                          as a skip (SKIP_RETURN_CODE)
//   cpuhas                                 prints the kernels the CPU runs
#include "kernels/cpu.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc == 1) {
        std::printf("scalar sse2%s%s\n", hasavx2() ? " avx2" : "", hasavx512() ? " avx512" : "");
        return 0;
    }
    const bool avx512 = std::strcmp(argv[1], "avx512") == 0;
    if (argc < 3 || (!avx512 && std::strcmp(argv[1], "avx2") != 0)) {
        std::fprintf(stderr, "usage: %s [avx2|avx512 COMMAND [ARGS...]]\n", argv[0]);
        return 2;
    }
    if (avx512 ? !hasavx512() : !hasavx2()) {
        std::printf("skipped: this CPU runs no %s kernel%s\n", avx512 ? "AVX-512" : "AVX2",
                    avx512 ? " (it needs AVX-512 F, DQ, VL and BW)" : "");
        return 77;
    }
    execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    return 127;
}
