#pragma once
// Fatal and printing assertions of the game core.
//
// Callers write DD_ABORT_IF(sThis != nullptr, "duplicate %p", (void*)sThis); the macro adds the
// function's signature, the source path and the line. The message is a printf format the
// compiler checks against its arguments.

// When cond is true: records "ddAbort" (function, file, line) and "abort_message" (the formatted
// message) in the crash report, then aborts. When cond is false it returns at once.
void ddAborter(bool cond, const char* function, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// When cond is true: prints the formatted message to standard output and returns.
void ddBreaker(bool cond, const char* function, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

#define DD_ABORT_IF(cond, ...) ddAborter((cond), __PRETTY_FUNCTION__, __FILE__, __LINE__, __VA_ARGS__)
#define DD_BREAK_IF(cond, ...) ddBreaker((cond), __PRETTY_FUNCTION__, __FILE__, __LINE__, __VA_ARGS__)
