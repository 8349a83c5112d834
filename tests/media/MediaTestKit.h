#pragma once
// Small helpers of the media tests: a temporary folder, a WAV of clicks written here, a run of a
// program with its output, and the sample manifest of the build.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/json/Json.h"

namespace mediatest {

class TempDir {
  public:
    TempDir() {
        char dir[] = "/tmp/qm_media_XXXXXX";
        if (mkdtemp(dir)) mPath = dir;
    }
    ~TempDir() {
        std::error_code ec;
        if (!mPath.empty()) std::filesystem::remove_all(mPath, ec);
    }
    const std::string& path() const { return mPath; }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

  private:
    std::string mPath;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A 16-bit mono WAV of `seconds` at 22 050 Hz: silence with a short tone burst at every click time.
inline std::string wavBytes(double seconds, const std::vector<double>& clicks = {}) {
    const int rate = 22050;
    std::vector<int16_t> samples(size_t(seconds * rate), 0);
    for (double at : clicks)
        for (size_t i = 0; i < 400; ++i) {
            const size_t k = size_t(at * rate) + i;
            if (k < samples.size()) samples[k] = int16_t(12000 * std::sin(i * 0.3) * (1 - i / 400.0));
        }
    auto le = [](std::string& out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xff);
    };
    std::string out = "RIFF";
    le(out, uint32_t(36 + samples.size() * 2), 4);
    out += "WAVEfmt ";
    le(out, 16, 4);
    le(out, 1, 2);
    le(out, 1, 2);
    le(out, rate, 4);
    le(out, rate * 2, 4);
    le(out, 2, 2);
    le(out, 16, 2);
    out += "data";
    le(out, uint32_t(samples.size() * 2), 4);
    for (int16_t s : samples) le(out, uint16_t(s), 2);
    return out;
}

struct Run {
    int status = -1;
    std::string out;
};

// Runs a command line through the shell (arguments are the test's own), capturing its output.
inline Run run(const std::string& command) {
    Run r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) r.out.append(buffer, n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline bool haveProgram(const char* name) {
    return run(std::string("command -v ") + name + " >/dev/null 2>&1").status == 0;
}

inline Json samplesManifest() {
    std::string error;
    return Json::parse(readFile(std::string(QUILMORA_SAMPLES_DIR) + "/samples.json"), error);
}

}  // namespace mediatest
