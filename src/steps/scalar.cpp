/*
 * scalar.cpp -- the routines of rangework.h one row or column at a time: the
 * reference, against which every vector kernel is checked bit for bit.
 */
#include "steps/ranges.h"

SELVANE_KERNELSET(scalar, , double)
