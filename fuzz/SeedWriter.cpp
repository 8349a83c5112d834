// Writes the seed inputs that come from the game itself into the corpus folders given:
//   fuzz_seeds <chart dir>
// The built-in chart's text and a few variations of it (CR LF line ends, no terminating row, a
// short head of it), so the fuzzer starts from real charts.
#include <cstdio>
#include <fstream>
#include <string>

#include "Classes/GameBM/bmVazade.h"
#include "engine/core/Log.h"

namespace {

bool writeSeed(const std::string& dir, const std::string& name, const std::string& text) {
    std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <chart seed dir>\n", argv[0]);
        return 2;
    }
    engine::setLogSink([](const std::string&) {});
    gVazadeSetDebugOutput(nullptr);
    const std::string dir = argv[1];
    const std::string hello = gVazadeEncode(gHelloVazade);
    const std::string lastRow = hello.substr(hello.rfind('\n', hello.size() - 2) + 1);
    bool ok = writeSeed(dir, "hello.txt", hello);
    ok = ok && writeSeed(dir, "hello_crlf.txt", replaceAll(hello, "\n", "\r\n"));
    ok = ok && writeSeed(dir, "hello_unterminated.txt", hello.substr(0, hello.size() - lastRow.size()));
    ok = ok && writeSeed(dir, "hello_head.txt", hello.substr(0, hello.find('\n', 400) + 1) + lastRow);
    if (!ok) {
        std::fprintf(stderr, "cannot write the seeds into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
