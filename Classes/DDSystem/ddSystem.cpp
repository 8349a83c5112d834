/*
 * Implements the two printf-style assertions: ddAborter records its place and message in the crash
 * report and ends the process, while ddBreaker prints and lets the caller go on.
 */
#include "Classes/DDSystem/ddSystem.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "Classes/platform/SmartBeatHelper.h"

namespace {
// The message buffer is zeroed so that a message cut at the buffer's end is still terminated.
constexpr int kMessageSize = 2048;
}  // namespace

// The macros evaluate the message arguments even when cond is false, so these must be valid on the
// passing path too.
void ddAborter(bool cond, const char* function, const char* file, int line, const char* format, ...) {
    if (!cond) return;
    char where[kMessageSize] = {};
    std::snprintf(where, sizeof(where), "!!! ddAbort() !!!\n : %s : %s : %u \n", function ? function : "",
                  file ? file : "", static_cast<unsigned>(line));
    // Recorded before the message is formatted, so the place is already filed if a bad argument
    // crashes vsnprintf.
    SmartBeatHelper::addExtraData("ddAbort", where);

    char message[kMessageSize] = {};
    if (format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof(message), format, args);
        va_end(args);
    }
    SmartBeatHelper::addExtraData("abort_message", message);
    std::abort();
}

void ddBreaker(bool cond, const char* /*function*/, const char* /*file*/, int /*line*/, const char* format,
               ...) {
    if (!cond || !format) return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}
