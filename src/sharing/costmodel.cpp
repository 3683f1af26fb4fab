/*
 * costmodel.cpp -- the units of a pass, and the path of a call.
 */
#include "sharing/costmodel.h"

#include "sharing/cpus.h"
#include "sharing/environment.h"

#include <algorithm>

namespace {

/*
 * A unit costs unitseconds(k) of one core, a figure that falls with the
 * lanes of the kernel (the whole calls of one thread, divided by their
 * units; the measurements are in bench/README.md, "Cost model").  A team
 * pays where the call holds several times what waking the members costs
 * (teamleast), and where each member gets enough of every pass: where the
 * passes follow one another, a pass of at least passleast (below that,
 * handing the passes over and the members' spread within each cost what
 * the team saves), and then stepshare a member; callshare a member where
 * the call is one pass (a member that starts late then holds up the end).
 */
double unitseconds(kernel k)
{
    switch (k) {
    case kernel::avx512: return 0.25e-9;
    case kernel::avx2: return 0.5e-9;
    default: return 1e-9;
    }
}

const double teamleast = 300e-6;
const double passleast = 20e-6;
const double stepshare = 3e-6;
const double callshare = 30e-6;

}  // namespace

double passunits(const passgroups &g, passweights w, int32_t r)
{
    const double rows = w.mid * lengthof(g.mid) + w.sides * lengthof(g.sides) + w.bottom * lengthof(g.bottom);
    return rows * rowunits(r);
}

corepath choosepath(double units, double passes, int64_t items)
{
    corepath path{kernelfromenvironment(), 1, false};
    if (path.k == kernel::scalar) return path;
    int threads = threadsfromenvironment();
    path.watched = threads == 0;
    const double seconds = units * unitseconds(path.k);
    const double perpass = seconds / std::max(passes, 1.0);
    if (threads == 0 && seconds >= teamleast && (passes <= 1.0 || perpass >= passleast)) {
        const double members = perpass / (passes > 1.0 ? stepshare : callshare);
        if (members >= 2.0) threads = std::min(idlecpus(), static_cast<int>(std::min(members, 4096.0)));
    }
    path.threads = static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(threads, items)));
    return path;
}
