/*
 * callcode.h -- the byte code that the fuzz target decodes into one call of
 * mexFunction, shared by the target (selvane_fuzz.cpp) and the program that
 * writes the seed corpus (seeds.cpp).
 *
 * The last byte of an input, taken off first (the end, where libFuzzer's
 * FuzzedDataProvider takes integers from), picks the path the call runs on:
 * SELVANE_KERNEL by b % 7 (unset, scalar, sse2, avx2, avx512 -- the kernels
 * of kernels/kernelnames.h, which the target checks -- auto, an
 * unknown name) and SELVANE_NUM_THREADS by (b / 7) % 16 (unset, then 1
 * thirteen times, then 2 and 5: two calls in sixteen on teams, of two
 * members and of five, which span two groups of the schedule's completion
 * tree; a team's members spin between the passes of a tiny call and after
 * it, and a run of several jobs whose calls mostly had teams spent its
 * CPUs on that).  The rest is the call.
 *
 * Bytes of the call are read in order; past the end every byte reads as 0,
 * so any input decodes to some call.  The first byte picks the form of the call by its
 * low three bits:
 *
 *   0..2  a well-formed mode-0 call        (sizes consistent with n1, n2)
 *   3..5  a well-formed mode-1 call        (sizes consistent with n1, n2, n3)
 *   6     a well-formed call (mode = bit 3 of the first byte), then 1..4
 *         mutations that break or bend it
 *   7     with bit 3 clear: a free-form call, counts, then arbitrary arrays;
 *         with bit 3 set: a well-formed call of the solver's gateway, then
 *         (bits 4-5) 0..3 mutations of it
 *
 * Well-formed call, after the first byte:
 *   n1 % 7, n2 % 7, n3 % 7, r % 5, a spare byte (bits 0-1 extra columns of B,
 *   2-3 extra rows of G, 4-5 extra rows of B, 6 one extra entry of x, 7 of
 *   y), a pivot byte (% 8, pivottable), a style byte (bits 0-2 how the
 *   scalars are given, % 8, styletable; bits 3-4 extra inputs, % 3), then
 *   one node code per entry of x and then of y, one row-scale byte per row of
 *   G and then of B, one value code per entry of G (column-major) and then
 *   of B.
 * Node code c:  < 160 a default node (x and y on interleaved circles, never
 *   equal; c % 16 nudges the radius); 160..183 copy of the other vector's
 *   node [next byte % its length]; 184..191 the same plus 1e-200; 192..247
 *   a special value (specials, by (c - 192) / 8 and c % 8); 248..255 raw:
 *   the next 16 bytes are the real and imaginary doubles.
 * Value code c:  < 192 a small value ((c & 15) - 7.5)/4 + i((c >> 4) - 5.5)/3;
 *   192..247 a special value as for nodes (NaN, infinite, signed zero, huge,
 *   tiny or subnormal, exact small values); 248..255 raw 16 bytes.
 * Row-scale byte: < 144 1, < 208 1e-17, < 232 1e-170, < 244 0, else 1e170.
 *
 * Solver call, after the first byte: n % 9, r % 4, k % 4, a spare byte
 *   (bit 0 an extra column of B, bit 1 a real b), node codes of x and y as
 *   above, one row-scale byte per row of G, value codes of G, B, b.  Its
 *   mutation: an operation byte (% 7: nlhs, nrhs, replace, real, sparse,
 *   shorten, class), an input byte (% 5) and the operation's bytes.
 * Mutation: an operation byte (% 12, enum mutation) and its argument bytes.
 * Free-form call: an input count byte (< 128: 8 + c % 3, else c % 11), an
 *   output count byte (< 128: 5, else c % 8), then that many array codes.
 * Array code: a kind byte (% 16, enum kind), a flag byte (bit 0 sparse,
 *   bit 1 complex, bits 4-6 integer class), a row and a column code (< 224:
 *   c % 9; otherwise dimtable[c % 8]), then the data: one value code per
 *   element for doubles, raw bytes for other numeric classes.
 */
#ifndef SELVANE_FUZZ_CALLCODE_H
#define SELVANE_FUZZ_CALLCODE_H

#include <cstdint>

namespace callcode {

// The path byte, the last of an input.
constexpr int npathkernels = 7, nthreadcounts = 16;
constexpr uint8_t pathbyte(int kernel, int threads) { return uint8_t(kernel + npathkernels * threads); }

enum form : uint8_t { mode0 = 0, mode1 = 3, mutated = 6, freeform = 7 };
constexpr uint8_t solverform = 8;  // with freeform: the solver's gateway

// Node and value codes.
constexpr uint8_t defaultnode = 0;  // .. 159
constexpr uint8_t copynode = 160;   // .. 183, + index byte
constexpr uint8_t nearnode = 184;   // .. 191, + index byte
constexpr uint8_t smallcode = 0;    // .. 191
constexpr uint8_t nancode = 192;    // .. 199
constexpr uint8_t infcode = 200;    // .. 207
constexpr uint8_t zerocode = 208;   // .. 215 (signed zeros)
constexpr uint8_t hugecode = 216;   // .. 223
constexpr uint8_t tinycode = 224;   // .. 239 (tiny and subnormal)
constexpr uint8_t exactcode = 240;  // .. 247 (0, 1, -1, i, 0.5+0.5i, ...)
constexpr uint8_t rawcode = 248;    // .. 255, + 16 bytes

// Row-scale bytes.
constexpr uint8_t unitscale = 0, smallscale = 144, tinyscale = 208, zeroscale = 232, hugescale = 244;

// Spare-byte bits.
constexpr uint8_t extraBcol = 1, extraGrow = 4, extraBrow = 16, extrax = 64, extray = 128;

// Style byte: how mode, n1, n2 and n3 are given (bits 0-2) and how many inputs
// past the needed ones (bits 3-4, % 3).
enum style : uint8_t {
    plain = 0,
    plain2 = 1,
    asint32 = 2,
    assingle = 3,
    withimag = 4,
    asvector = 5,
    asuint8 = 6,
    nudged = 7
};
constexpr uint8_t extrainput = 8;

// Pivot byte: 0.0, 1.0, logical true, logical false, int32 1, 2.0, -1.0, 0.4.
enum pivotcode : uint8_t {
    off = 0,
    on = 1,
    logicaltrue = 2,
    logicalfalse = 3,
    int32on = 4,
    two = 5,
    minusone = 6,
    rounded = 7
};

enum mutation : uint8_t {
    setnlhs = 0,      // + count byte (% 8)
    setnrhs = 1,      // + count byte (% 11)
    replace = 2,      // + input byte (% 10), + array code
    makereal = 3,     // + array byte (% 4: x, y, G, B)
    makesparse = 4,   // + input byte (% 10)
    shorten = 5,      // + array byte (% 4), + rows byte (% 2 + 1)
    badscalar = 6,    // + scalar byte (% 5: mode, n1, n2, pivot, n3), + special byte (% nspecialscalars)
    swapinputs = 7,   // + input byte, + input byte
    alias = 8,        // + input byte (becomes), + input byte (the same array as)
    changeclass = 9,  // + array byte (% 4), + class byte (% 4: single, int32, logical, char)
    dropBcol = 10,    // B loses its last column
    growsize = 11,    // + scalar byte (% 3: n1, n2, n3), + amount byte (% 3 + 1)
    nmutations = 12
};

constexpr int nspecialscalars = 26;

enum kind : uint8_t {
    complexdouble = 0,  // 0..4
    realdouble = 5,     // 5..6
    singlearray = 7,
    intarray = 8,
    logicalarray = 9,
    chararray = 10,
    cellarray = 11,
    structarray = 12,
    emptycomplex = 13,
    scalarkind = 14,  // one value code, 1x1, complex when flag bit 1
    sameaskind = 15,  // + input byte: the same array as an earlier input
};
constexpr uint8_t sparseflag = 1, complexflag = 2;
constexpr uint8_t dimspecial = 224;  // dimension codes from here index dimtable

}  // namespace callcode

#endif
