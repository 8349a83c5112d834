#pragma once
// The engine log. Lines go to standard error by default; a sink can take them instead
// (tests read what was logged, tools silence it).
#include <functional>
#include <string>

namespace engine {

using LogSink = std::function<void(const std::string& line)>;

// printf-style log line (no trailing newline needed).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& line);
// Replaces where lines go; an empty sink restores standard error. Returns the previous sink.
LogSink setLogSink(LogSink sink);

// Collects log lines for the lifetime of a scope (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::string& text() const { return mText; }
    bool contains(const std::string& needle) const { return mText.find(needle) != std::string::npos; }
    void clear() { mText.clear(); }

private:
    std::string mText;
    LogSink mPrevious;
};

}  // namespace engine
