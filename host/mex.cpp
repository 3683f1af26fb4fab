/*
 * mex.cpp -- libmex of the stand-in host: raising errors.
 *
 * mexErrMsgTxt and mexErrMsgIdAndTxt abandon the running call by throwing
 * mexhost::failure, which the caller's side (mexhost.cpp) catches at the
 * call boundary.  The module holds no resources across an error apart from
 * mxCalloc blocks, which the host reclaims, so unwinding through it is all
 * the clean-up it needs.
 */
#include "mexhost.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace mexhost {

failure::failure(const std::string &message) : std::runtime_error(message) {}
failure::failure(const std::string &identifier, const std::string &message)
    : std::runtime_error(message), identifier(identifier)
{
}
failure::~failure() = default;

}  // namespace mexhost

namespace {

// The message that a printf template and its arguments make, of any length.
std::string format(const char *templ, va_list args)
{
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, templ, args);
    std::string text;
    if (n > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), templ, again);
        text.assign(buffer.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
    return text;
}

}  // namespace

extern "C" void mexErrMsgTxt(const char *message) { throw mexhost::failure(message != nullptr ? message : ""); }

extern "C" void mexErrMsgIdAndTxt(const char *identifier, const char *templ, ...)
{
    std::string text;
    if (templ != nullptr) {
        va_list args;
        va_start(args, templ);
        text = format(templ, args);
        va_end(args);
    }
    throw mexhost::failure(identifier != nullptr ? identifier : "", text);
}
