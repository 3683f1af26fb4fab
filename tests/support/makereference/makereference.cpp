/*
 * makereference -- writes the reference results (see ../reference.h).
 *
 *   makereference <file>
 *
 * Runs every case of the reference table through the gateway on the scalar
 * kernel and one thread, and writes inputs and results as hex bits to
 * <file>.  The committed file is tests/support/reference.txt; it is made once
 * from the scalar code and then only read.  Rewrite it only for a change of
 * the arithmetic that is meant to change the results, and say so in the
 * commit.  A summary of each case goes to standard output.
 */
#include "support/reference.h"

#include <cmath>
#include <cstdio>
#include <exception>

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

namespace {

const char *const header = "# selvane reference results: every case's call, its inputs and the outputs of the\n"
                           "# scalar kernel on one thread, every double as the hex digits of its bits.  Each\n"
                           "# kernel and thread count must return these bits.  Written by makereference\n"
                           "# (tests/support/makereference); do not edit by hand.\n";

// Counts for the summary: how many output values are not finite, and how
// many row nodes came back in another place (interchanges).
void summarize(const reference::entry &e)
{
    std::printf("%-34s mode %d n1 %3d n2 %3d ", e.name.c_str(), e.mode, e.n1, e.n2);
    if (!e.error.empty()) {
        std::printf("error \"%s\"\n", e.error.c_str());
        return;
    }
    int nonfinite = 0, values = 0;
    for (const reference::block &b : e.out)
        for (const reference::cplx &v : b.v) {
            values += 2;
            nonfinite += !std::isfinite(v.real()) + !std::isfinite(v.imag());
        }
    int moved = 0;
    for (size_t i = 0; i < e.in[0].v.size(); ++i) moved += e.in[0].v[i] != e.out[0].v[i];
    std::printf("flag %g  moved x %d  nonfinite %d of %d\n", e.flag, moved, nonfinite, values);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
        return 2;
    }
    try {
        reference::scalarpath().apply();
        std::vector<reference::entry> entries;
        for (const reference::shape &s : reference::table()) {
            reference::entry e = reference::callof(s);
            std::vector<mexhost::array> in = reference::callinputs(e);
            std::vector<const mxArray *> p;
            for (const mexhost::array &a : in) p.push_back(a.get());
            reference::takeresult(e, mexhost::call(mexFunction, 5, p));
            summarize(e);
            entries.push_back(std::move(e));
        }
        reference::write(argv[1], entries, header);
    } catch (const std::exception &ex) {
        std::fprintf(stderr, "%s\n", ex.what());
        return 1;
    }
    return 0;
}
