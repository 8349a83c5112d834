#pragma once
// The reference service as a program of its own for the desktop tests, on a free loopback port,
// with a fresh data folder seeded with the build's sample songs and charts.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

class ServiceProcess {
  public:
    explicit ServiceProcess(const std::filesystem::path& dir) {
        std::filesystem::create_directories(dir);
        int out[2];
        if (pipe(out) != 0) return;
        mPid = fork();
        if (mPid == 0) {
            dup2(out[1], 1);
            const std::string err = (dir / "service.log").string();
            freopen(err.c_str(), "w", stderr);
            close(out[0]);
            const std::string data = (dir / "data").string();
            execl(QUILMORA_SERVICE_BINARY, "quilmora-service", "--port", "0", "--data-dir", data.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        // "quilmora-service: listening on http://127.0.0.1:PORT/ ..."
        FILE* announce = fdopen(out[0], "r");
        char line[512];
        while (announce && std::fgets(line, sizeof(line), announce)) {
            const char* at = std::strstr(line, "http://127.0.0.1:");
            if (!at) continue;
            mRoot.assign(at, std::strcspn(at, " \n"));
            break;
        }
        if (announce) fclose(announce);
    }
    ~ServiceProcess() {
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
    }
    const std::string& root() const { return mRoot; }

  private:
    pid_t mPid = -1;
    std::string mRoot;
};
