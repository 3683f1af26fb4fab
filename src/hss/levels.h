/*
 * levels.h -- the nodes of one level of the tree shared out among a team of
 * the module's pool: node i of the level goes to member i mod T.  Each
 * node's work is the same whoever runs it, so the results do not depend on
 * T.  The body must not call the host nor allocate; it reports through
 * memory the caller reads once the level is done.
 */
#ifndef SELVANE_HSS_LEVELS_H
#define SELVANE_HSS_LEVELS_H

#include "sharing/team.h"

#include <algorithm>

template <class F>
void forlevel(int count, int threads, F &work)
{
    struct context {
        F *work;
        int count;
    } ctx{&work, count};
    auto body = [](void *c, int t, int T) {
        auto *x = static_cast<context *>(c);
        for (int i = t; i < x->count; i += T) (*x->work)(i, t);
    };
    const int T = std::max(1, std::min(threads, count));
    if (T == 1) {
        body(&ctx, 0, 1);
        return;
    }
    runteam(T, body, &ctx);
}

#endif
