/*
 * solvefast.cpp -- the solver on the vector kernels and a team: the steps
 * of solver/solvesteps.h, each step's pass cut into chunks (passes.h).
 */
#include "sharing/solvefast.h"

#include "sharing/passes.h"

namespace {

/* A middle position is a column and a row of C; a right-hand column or a -I row is one. */
const passweights weights = {2.0, 1.0, 1.0};

}  // namespace

double solveunits(const solvestate &s)
{
    double units = passunits(solvesteps::setupgroups(s), weights, s.c.r);
    for (int32_t m = 0; m < s.n; ++m) units += passunits(solvegroups(s.n, s.k, m), weights, s.c.r);
    return units;
}

solveend solvefast(solvestate &s, const solvebuffers &b, solvestep &st, corepath path)
{
    s.kernels = &kernelsof(path.k);
    if (runsteps<solvesteps>(s, st, b, kernelsof(path.k), weights, s.c.r, path.threads, path.watched))
        return solveend::nulldenominator;
    return st.end;
}
