/*
 * arguments.h -- how the gateways refuse a call: one message and identifier
 * per fault, raised through the host, and the checks that every array
 * input of the module must pass before a routine may read it.
 */
#ifndef SELVANE_ARGUMENTS_H
#define SELVANE_ARGUMENTS_H

#include "mex.h"

#include <cstdint>

/* Where a refusal's message is formatted: the calling gateway's frame, alive until the host has taken the text. */
using messagetext = char[256];

/*
 * Raise text under identifier id; never returns.  Hosts read the argument
 * after the identifier as a printf template, so the text goes in as "%s".
 */
[[noreturn]] void refuse(const char *id, const char *text);

/* Refuse with a message formatted into text; never returns. */
[[noreturn]] __attribute__((format(printf, 3, 4))) void refusef(const char *id, messagetext &text, const char *format,
                                                                ...);

/* Whether a is of a numeric or the logical class (a scalar may be either). */
bool numericorlogical(const mxArray *a);

/*
 * An array the routines read as doubles: of class double, full, with
 * dimensions and an element count that fit 32-bit indexing; refused with
 * selvane:badArgument and a message naming it otherwise.
 */
void checkarray(const mxArray *a, const char *name, messagetext &text);

/* The row and column counts of an array that checkarray passed (its first two dimensions). */
int32_t rowsof(const mxArray *a);
int32_t colsof(const mxArray *a);

/* Whether an array that checkarray passed has two dimensions: its rows and columns hold all its elements. */
bool ismatrix(const mxArray *a);

/* Whether an array that checkarray passed is a vector: one row or one column, or empty. */
bool isvector(const mxArray *a);

/* Whether an array that checkarray passed has no Inf or NaN, in its real or imaginary parts. */
bool allfinite(const mxArray *a);

/* The imaginary parts of a double array, or null when it is real. */
const double *imagof(const mxArray *a);

#endif
