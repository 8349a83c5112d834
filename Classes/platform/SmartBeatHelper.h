#pragma once
// The crash reporter. On the phone the shell's reporter attaches the user id, the extra data and the
// breadcrumbs to the next crash report. On the desktop every item goes to the log, and a program
// that installs the crash report (installCrashReport) gets the same report written to a file in
// the writable directory when it dies of a fatal signal.
#include <map>
#include <string>
#include <vector>

class SmartBeatHelper {
  public:
    // Writes the report to `path` when the program receives SIGSEGV, SIGBUS, SIGFPE, SIGILL or
    // SIGABRT, then dies of the signal as it would have. The report is kept ready as text after
    // every change, so the handler only writes bytes.
    static void installCrashReport(const std::string& path);
    // The file the desktop program uses: "crash_report.txt" in the writable directory.
    static std::string defaultReportPath();

    // The phone's reporter copies the log to its reports; the desktop log is standard error already.
    static void enableLogCat();
    static void setUserId(const std::string& id);
    // Attaches a key/value pair to the crash report; a later value for the same key replaces it.
    static void addExtraData(const std::string& key, const std::string& value);
    // Adds a step to the trail the next crash report shows (the screens the player went through).
    static void leaveBreadcrumb(const std::string& text);

    // The trail so far, oldest first (the last 64 steps).
    static const std::vector<std::string>& breadcrumbs();
    // The value last attached under key, or an empty string.
    static std::string extraData(const std::string& key);
    // Forgets every attached pair (tests).
    static void clearExtraData();
    // The report as the crash file would hold it now.
    static std::string reportText();

  private:
    static std::map<std::string, std::string>& store();
    static std::vector<std::string>& trail();
    static void refresh();
};
