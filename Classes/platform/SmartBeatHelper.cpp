/*
 * Keeps a user id, key/value pairs and a bounded trail of steps, and turns them into a crash
 * report ahead of time. Each setter changes its store and calls refresh, which builds the whole
 * text and publishes it through an atomic pointer. The signal handler then needs no formatting: it
 * writes the published bytes to the installed path. Until installCrashReport has set that path,
 * refresh does nothing, but the data is kept and goes into the first report.
 */
#include "Classes/platform/SmartBeatHelper.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace {
std::string& userId() {
    static std::string id;
    return id;
}

// The report as text, in two buffers: the handler reads the one last published while the other
// is rewritten, so a crash during an update still finds a whole report.
std::mutex gReportLock;
std::string gReports[2];
std::atomic<const std::string*> gPublished{nullptr};
int gNext = 0;
char gReportPath[4096] = {0};

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

extern "C" void writeCrashReport(int signal) {
    const std::string* report = gPublished.load();
    if (gReportPath[0] && report) {
        // The handler keeps to calls such as open and write, which POSIX allows in a signal
        // handler; allocating or locking here could deadlock if the crash interrupted the same
        // operation.
        const int fd = ::open(gReportPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            const char* at = report->data();
            std::size_t left = report->size();
            // write may take fewer bytes than asked, so the loop goes on from where it stopped and
            // gives up on an error.
            while (left > 0) {
                const ssize_t n = ::write(fd, at, left);
                if (n <= 0) break;
                at += n;
                left -= std::size_t(n);
            }
            ::close(fd);
        }
    }
    // Die of the signal as the program would have without the report.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}
}  // namespace

std::map<std::string, std::string>& SmartBeatHelper::store() {
    static std::map<std::string, std::string> data;
    return data;
}

std::vector<std::string>& SmartBeatHelper::trail() {
    static std::vector<std::string> steps;
    return steps;
}

void SmartBeatHelper::installCrashReport(const std::string& path) {
    // The terminating zero needs a place too, so the longest path that fits is 4095 bytes.
    if (path.size() >= sizeof gReportPath) {
        engine::log("SmartBeatHelper: crash report path too long, no report");
        return;
    }
    std::memcpy(gReportPath, path.c_str(), path.size() + 1);
    // Must come after the path is copied, since refresh returns early without one, and before the
    // handlers are installed, so that the first signal finds a report.
    refresh();
    for (int s : kFatalSignals) {
        struct sigaction action {};
        action.sa_handler = writeCrashReport;
        sigemptyset(&action.sa_mask);
        // The default action is restored as the handler is entered.
        action.sa_flags = SA_RESETHAND;
        sigaction(s, &action, nullptr);
    }
}

std::string SmartBeatHelper::defaultReportPath() {
    return engine::FileUtils::getInstance().getWritablePath() + "crash_report.txt";
}

void SmartBeatHelper::enableLogCat() {
    engine::log("SmartBeatHelper::enableLogCat");
}

void SmartBeatHelper::setUserId(const std::string& id) {
    engine::log("SmartBeatHelper::setUserId %s", id.c_str());
    userId() = id;
    refresh();
}

void SmartBeatHelper::addExtraData(const std::string& key, const std::string& value) {
    engine::log("SmartBeatHelper::addExtraData %s = %s", key.c_str(), value.c_str());
    store()[key] = value;
    refresh();
}

std::string SmartBeatHelper::extraData(const std::string& key) {
    auto found = store().find(key);
    return found == store().end() ? std::string() : found->second;
}

void SmartBeatHelper::clearExtraData() {
    store().clear();
    refresh();
}

void SmartBeatHelper::leaveBreadcrumb(const std::string& text) {
    engine::log("SmartBeatHelper::leaveBreadcrumb %s", text.c_str());
    // A bounded trail, as the reporter keeps: only the latest steps matter for a crash.
    constexpr std::size_t kKeep = 64;
    std::vector<std::string>& steps = trail();
    // With 64 steps held, the 65th pushes out the oldest.
    if (steps.size() == kKeep) steps.erase(steps.begin());
    steps.push_back(text);
    refresh();
}

const std::vector<std::string>& SmartBeatHelper::breadcrumbs() {
    return trail();
}

std::string SmartBeatHelper::reportText() {
    std::string text = "quilmora crash report\nuser: " + userId() + "\n";
    for (const auto& [key, value] : store()) text += "extra: " + key + " = " + value + "\n";
    for (const std::string& step : trail()) text += "breadcrumb: " + step + "\n";
    return text;
}

void SmartBeatHelper::refresh() {
    if (!gReportPath[0]) return;
    std::lock_guard<std::mutex> hold(gReportLock);
    // Only the unpublished buffer is rewritten: the first call fills 0 and publishes it, the
    // second fills 1 while 0 stays readable, the third returns to 0.
    gReports[gNext] = reportText();
    gPublished = &gReports[gNext];
    gNext = 1 - gNext;
}
