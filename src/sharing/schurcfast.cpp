/*
 * schurcfast.cpp -- mode 0 on the vector kernels and a team: the steps of
 * steps/schurcsteps.h, each step's pass cut into chunks (passes.h).
 */
#include "sharing/fastpaths.h"

#include "sharing/passes.h"

namespace {

/* A middle position is a centre column and a row with carried entries, about two columns' work. */
const passweights weights = {3.0, 1.0, 1.0};

struct schurcrun {
    schurcstate *s;
    const schurcbuffers *b;
    const kernelset *k;
    schurcstep st;
    bool setup;  // the set-up pass has been planned
};

bool next(void *ctx, const candidate *cands, int32_t ncands, passgroups &pass)
{
    schurcrun &w = *static_cast<schurcrun *>(ctx);
    if (!w.setup) {
        w.setup = true;
        pass = setupgroups(*w.s);
        return true;
    }
    return decide(*w.s, w.st, *w.b, cands, ncands, pass);
}

bool part(void *ctx, passgroups part, candidate &best)
{
    schurcrun &w = *static_cast<schurcrun *>(ctx);
    return w.st.z < 0 ? setuppart(*w.s, part.mid, best) : steppart(*w.s, w.st, *w.b, *w.k, part, best);
}

}  // namespace

double schurcunits(const schurcstate &s)
{
    double units = passunits(setupgroups(s), weights, s.c.r);
    for (int32_t z = 0; z < s.n1 + s.n2; ++z) units += passunits(schurcgroups(s.n1, s.n2, z), weights, s.c.r);
    return units;
}

schurcend schurcfast(schurcstate &s, const schurcbuffers &b, corepath path)
{
    schurcrun w = {&s, &b, &kernelsof(path.k), startsteps(s), false};
    if (runpasses({&w, next, part, weights, s.c.r}, path.threads, path.watched)) return schurcend::nulldenominator;
    return w.st.end;
}
