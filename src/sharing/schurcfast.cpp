/*
 * schurcfast.cpp -- mode 0 on the vector kernels and a team: the steps of
 * steps/schurcsteps.h, each step's pass cut into chunks (passes.h).
 */
#include "sharing/schurcfast.h"

#include "sharing/passes.h"

namespace {

/* A middle position is a centre column and a row with carried entries, about two columns' work. */
const passweights weights = {3.0, 1.0, 1.0};

}  // namespace

double schurcunits(const schurcstate &s)
{
    double units = passunits(schurcsteps::setupgroups(s), weights, s.c.r);
    for (int32_t pos = 0; pos < s.n1 + s.n2; ++pos) units += passunits(schurcgroups(s.n1, s.n2, pos), weights, s.c.r);
    return units;
}

schurcend schurcfast(schurcstate &s, const schurcbuffers &b, corepath path)
{
    schurcstep st = startsteps(s);
    if (runsteps<schurcsteps>(s, st, b, kernelsof(path.k), weights, s.c.r, path.threads, path.watched))
        return schurcend::nulldenominator;
    return st.end;
}
