/*
 * solvefast.cpp -- the solver on the vector kernels and a team: the steps
 * of solver/solvesteps.h, each step's pass cut into chunks (passes.h).
 */
#include "sharing/fastpaths.h"

#include "sharing/passes.h"

namespace {

/* A middle position is a column and a row of C; a right-hand column or a -I row is one. */
const passweights weights = {2.0, 1.0, 1.0};

struct solverun {
    solvestate *s;
    const solvebuffers *b;
    const kernelset *k;
    solvestep *st;
    bool setup;  // the set-up pass has been planned
};

bool next(void *ctx, const candidate *cands, int32_t ncands, passgroups &pass)
{
    solverun &w = *static_cast<solverun *>(ctx);
    if (!w.setup) {
        w.setup = true;
        pass = solvesetupgroups(*w.s);
        return true;
    }
    return solvedecide(*w.s, *w.st, *w.b, cands, ncands, pass);
}

bool part(void *ctx, passgroups part, candidate &best)
{
    solverun &w = *static_cast<solverun *>(ctx);
    return w.st->z < 0 ? solvesetuppart(*w.s, part.mid, best) : solvepart(*w.s, *w.st, *w.b, *w.k, part, best);
}

}  // namespace

double solveunits(const solvestate &s)
{
    double units = passunits(solvesetupgroups(s), weights, s.c.r);
    for (int32_t m = 0; m < s.n; ++m) units += passunits(solvegroups(s.n, s.k, m), weights, s.c.r);
    return units;
}

solveend solvefast(solvestate &s, const solvebuffers &b, solvestep &st, corepath path)
{
    solverun w = {&s, &b, &kernelsof(path.k), &st, false};
    if (runpasses({&w, next, part, weights, s.c.r}, path.threads, path.watched)) return solveend::nulldenominator;
    return st.end;
}
