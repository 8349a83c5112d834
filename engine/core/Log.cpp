/*
 * Formats log messages and hands each line to the installed sink, or to standard error when there
 * is none, under one mutex shared with setLogSink().
 */
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {
// The network thread logs replies too, so the sink is guarded.
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
LogSink& sinkSlot() {
    static LogSink sink;
    return sink;
}
}  // namespace

void logLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (sinkSlot()) {
        // The sink runs with the mutex held, so it must not log or change the sink itself.
        sinkSlot()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void log(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof(buffer)) {
        logLine(std::string(buffer, n));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    // The first vsnprintf() used up the arguments, so they are restarted for the exact-size
    // buffer.
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    big.resize(n);
    logLine(big);
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    LogSink previous = std::move(sinkSlot());
    sinkSlot() = std::move(sink);
    return previous;
}

LogCapture::LogCapture() {
    mPrevious = setLogSink([this](const std::string& line) {
        mText += line;
        mText += '\n';
    });
}

// Puts the earlier sink back, so nested captures must end in reverse order.
LogCapture::~LogCapture() { setLogSink(std::move(mPrevious)); }

}  // namespace engine
