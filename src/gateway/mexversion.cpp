/*
 * mexversion.cpp -- tells the host which MEX interface the module follows.
 */
extern "C" const char *mexVersion(void) { return "MATLAB R14 native"; }
