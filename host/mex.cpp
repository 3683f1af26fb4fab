/*
 * mex.cpp -- libmex of the stand-in host: raising errors.
 *
 * mexErrMsgTxt abandons the running call by throwing mexhost::failure, which
 * the caller's side (mexhost.cpp) catches at the call boundary.  The module
 * holds no resources across an error apart from mxCalloc blocks, which the
 * host reclaims, so unwinding through it is all the clean-up it needs.
 */
#include "mexhost.h"

namespace mexhost {

failure::failure(const std::string &message) : std::runtime_error(message) {}
failure::~failure() = default;

}  // namespace mexhost

extern "C" void mexErrMsgTxt(const char *message)
{
    throw mexhost::failure(message != nullptr ? message : "");
}
