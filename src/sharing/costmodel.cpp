/*
 * costmodel.cpp -- the units of a pass, and the path of a call.
 */
#include "sharing/costmodel.h"

#include "sharing/cpus.h"
#include "sharing/environment.h"

#include <algorithm>

namespace {

/*
 * A unit is about half a nanosecond of one core on the vector kernels.  A
 * team pays where the call holds some hundreds of microseconds of work
 * (waking the members costs some tens), and where each member gets enough
 * of every pass: some microseconds where the passes follow one another
 * (handing a pass over costs one or two), some tens where the call is one
 * pass (a member that starts late then holds up the end).
 */
const double unitseconds = 0.5e-9;
const double teamleast = 300e-6;
const double stepshare = 6e-6;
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
    if (threads == 0 && units * unitseconds >= teamleast) {
        const double perpass = units / std::max(passes, 1.0);
        const double members = perpass * unitseconds / (passes > 1.0 ? stepshare : callshare);
        if (members >= 2.0) threads = std::min(idlecpus(), static_cast<int>(std::min(members, 4096.0)));
    }
    path.threads = static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(threads, items)));
    return path;
}
