/*
 * mat.cpp -- libmat of the stand-in host.
 *
 * A MEX-file is linked against libmx, libmex and libmat.  This module reads
 * and writes no MAT-files, so the stand-in libmat offers nothing; it exists so
 * that the module's link line is the same as against the real host.
 */
extern "C" int matStandInHost(void) { return 1; }
