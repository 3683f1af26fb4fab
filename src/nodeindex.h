/*
 * nodeindex.h -- which nodes of a vector equal a given node.
 *
 * Whether an entry meets equal nodes (the "Null denominator" error) depends
 * on its two nodes alone, not on the generators.  The fast paths ask it
 * before a step changes anything, so that they end where the scalar path
 * raises, with the outputs as the scalar path leaves them.
 *
 * The index is a hash table whose chains list, in ascending order, the
 * positions of the nodes that share a key.  Two nodes whose difference is
 * zero always share a key: the key of a part is its bits, except that every
 * part too small for the difference of two of them to be a normal number
 * (zeros of both signs among them) has the key 0, so that the answer is the
 * arithmetic's own (iszero of the difference) whatever the handling of
 * subnormal numbers.
 */
#ifndef SELVANE_NODEINDEX_H
#define SELVANE_NODEINDEX_H

#include "generators.h"

#include <cmath>
#include <cstdint>
#include <cstring>

struct nodeindex {
    int32_t *head;  // 2^bits chains, -1 when empty
    int32_t *next;  // per position: the next position of its chain, -1 at the end
    int32_t first;  // the position that next[0] stands for
    int bits;
};

/* The number of chains for n nodes: bits with 2^bits >= n. */
inline int chainbits(int32_t n)
{
    int bits = 0;
    while ((int64_t(1) << bits) < n) ++bits;
    return bits;
}

inline uint64_t partkey(double v)
{
    if (std::fabs(v) < 0x1p-968) return 0;
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

inline uint32_t chainof(const nodeindex &ix, cval v)
{
    const uint64_t h = partkey(v.re) * 0x9E3779B97F4A7C15ull ^ (partkey(v.im) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    return ix.bits == 0 ? 0 : uint32_t(h >> (64 - ix.bits));
}

/* Index nodes[lo..hi-1]; head has 2^bits entries and next hi-lo. */
inline void buildindex(nodeindex &ix, carray nodes, int32_t lo, int32_t hi)
{
    ix.first = lo;
    for (uint32_t k = 0; k < (1u << ix.bits); ++k) ix.head[k] = -1;
    for (int32_t j = hi - 1; j >= lo; --j) {
        const uint32_t k = chainof(ix, at(nodes, j));
        ix.next[j - lo] = ix.head[k];
        ix.head[k] = j;
    }
}

/* Whether some indexed node at a position in lo..hi-1 other than skip has a zero difference with v. */
inline bool meets(const nodeindex &ix, carray nodes, cval v, int32_t lo, int32_t hi, int32_t skip)
{
    for (int32_t j = ix.head[chainof(ix, v)]; j >= 0 && j < hi; j = ix.next[j - ix.first])
        if (j >= lo && j != skip && iszero(minus(v, at(nodes, j)))) return true;
    return false;
}

#endif
