#pragma once
// Fatal and printing assertions of the game core.
//
// Callers pass the function's signature text, the source path and the line, usually as
//   ddAborter(sThis != nullptr, __PRETTY_FUNCTION__, __FILE__, __LINE__, "duplicate");
// The message is a printf format; it is often empty, which is why the functions carry no
// format attribute (the compiler would warn on every empty literal).

// When cond is true: records "ddAbort" (function, file, line) and "abort_message" (the formatted
// message) in the crash report, then aborts. When cond is false it returns at once.
void ddAborter(bool cond, const char* function, const char* file, int line, const char* format, ...);

// When cond is true: prints the formatted message to standard output and returns.
void ddBreaker(bool cond, const char* function, const char* file, int line, const char* format, ...);
