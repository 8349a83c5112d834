// quilmora-chart: decode, encode, lint, format and export chart texts with the game's own codec.
// The commands, options and exit statuses are listed in kHelp below.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <vector>

#include "Classes/GameBM/bmVazade.h"
#include "Classes/data/EditData.h"
#include "Classes/data/SimpleSave.h"
#include "engine/core/Log.h"
#include "lint.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr int kExitProblems = 1;
constexpr int kExitUnusable = 2;
constexpr int kExitUsage = 3;

constexpr const char* kHelp =
    "usage: quilmora-chart COMMAND [OPTIONS] [FILE]\n"
    "\n"
    "Reads and writes chart texts (one row per line: type time position parameter) with the game's\n"
    "own codec. Without FILE a command reads standard input.\n"
    "\n"
    "commands:\n"
    "  decode [FILE]            the chart as JSON: count, rows, after, duration, length, notes,\n"
    "                           ratio, level\n"
    "  encode [FILE]            {\"rows\": [[type, time, position, parameter], ...]} -> chart text\n"
    "  lint [FILE]              one problem per line: \"line L (row N): problem\"\n"
    "  fmt [--write] [FILE]     the chart in canonical form on standard output; with --write,\n"
    "                           FILE is rewritten in place (only when it changes)\n"
    "  export --save-dir DIR    the chart being edited, from the save file data.qm in DIR\n"
    "  help, --help, -h         this text\n"
    "\n"
    "exit status:\n"
    "  0  fine\n"
    "  1  lint found problems\n"
    "  2  the chart cannot be used: decode met an unplayable row or a number beyond 32 bits;\n"
    "     encode got bad rows; fmt met text the game would read otherwise than written;\n"
    "     export found no chart being edited\n"
    "  3  bad usage, or the file or directory cannot be read\n";

int usage(const std::string& message) {
    std::cerr << "quilmora-chart: " << message << "\n(quilmora-chart --help lists the commands)\n";
    return kExitUsage;
}

// A file or directory that cannot be read or written.
int fileError(const std::string& message) {
    std::cerr << "quilmora-chart: " << message << '\n';
    return kExitUsage;
}

// Reads FILE (or standard input for an empty path) whole; false with a message when it cannot.
bool readInput(const std::string& path, std::string& out, std::string& error) {
    if (path.empty()) {
        out.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        if (std::cin.bad()) error = "cannot read standard input";
        return !std::cin.bad();
    }
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        error = path + " is a directory, not a chart file";
        return false;
    }
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        error = "cannot read " + path + ": " + std::generic_category().message(errno);
        return false;
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), in)) > 0) out.append(buffer, n);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) error = "cannot read " + path;
    return !failed;
}

Json rowJson(const NoteData& row) {
    return Json::array({row.mType, row.mT, row.mP, row.mParam});
}

// A float as the shortest decimal that reads back as the same float (3.847, not 3.8469998836);
// JSON has no infinity, so an infinite density prints as null.
Json floatJson(float value) {
    if (!std::isfinite(value)) return nullptr;
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::stod(std::string(buffer, result.ptr));
}

void printJson(const Json& value) {
    std::cout << value.dump() << '\n';
}

// Decodes with the text records the tools need.
VazadeDecodeInfo decodeCollecting(const std::string& text) {
    VazadeDecodeInfo info;
    info.collect = true;
    gVazadeDecode(text, &info);
    return info;
}

const VazadeTextIssue* firstOverflow(const VazadeDecodeInfo& info) {
    for (const VazadeTextIssue& issue : info.issues)
        if (issue.kind == VazadeTextIssue::kOverflow) return &issue;
    return nullptr;
}

int decode(const std::string& text) {
    const VazadeDecodeInfo info = decodeCollecting(text);
    const int count = static_cast<int>(info.rowLines.size());
    const float duration = gVazadeTotalTimeSec;
    NoteData* table = gVazadeData();

    // The game would keep only the low 32 bits of such a number: a different chart than written.
    if (const VazadeTextIssue* o = firstOverflow(info)) {
        printJson(Json{{"error", lintTextIssue(*o)}, {"row", o->row}, {"line", o->line}});
        return kExitUnusable;
    }
    const std::vector<VazadeProblem> problems = gVazadeFindUnplayable(table);
    if (!problems.empty()) {
        const int row = problems.front().row;
        Json out{{"error", problems.front().message}, {"row", row}};
        if (row < count) out["line"] = info.rowLines[size_t(row)];
        printJson(out);
        return kExitUnusable;
    }
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) rows.push_back(rowJson(table[i]));
    Json out;
    out["count"] = count;
    out["rows"] = std::move(rows);
    out["after"] = rowJson(table[count]);
    out["duration"] = floatJson(duration);
    out["length"] = gVazadeLength(table);
    out["notes"] = gVazadeNoteCount(table);
    out["ratio"] = floatJson(gVazadeLevelRatio(table));
    out["level"] = gVazadeLevel(table);
    printJson(out);
    return 0;
}

template <class T>
bool readField(const Json& value, T& out) {
    if (!value.is_number_integer()) return false;
    if (value.is_number_unsigned()) {
        const auto v = value.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
        out = static_cast<T>(v);
        return true;
    }
    const auto v = value.get<int64_t>();
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return false;
    out = static_cast<T>(v);
    return true;
}

// A parameter is written as an unsigned 64-bit number, so both signed and unsigned forms are taken.
bool readParam(const Json& value, int64_t& out) {
    if (value.is_number_unsigned()) {
        out = static_cast<int64_t>(value.get<uint64_t>());
        return true;
    }
    return readField(value, out);
}

int encodeError(const std::string& message, int row = -1) {
    Json out{{"error", message}};
    if (row >= 0) out["row"] = row;
    printJson(out);
    return kExitUnusable;
}

int encode(const std::string& input) {
    const Json doc = Json::parse(input, nullptr, false);
    if (doc.is_discarded()) return encodeError("input is not JSON");
    if (!doc.is_object() || !doc.contains("rows") || !doc["rows"].is_array()) {
        return encodeError("input needs \"rows\": an array of [type, time, position, parameter]");
    }
    std::vector<NoteData> rows;
    bool terminated = false;
    for (const Json& item : doc["rows"]) {
        const int index = static_cast<int>(rows.size());
        NoteData row{};
        if (!item.is_array() || item.size() != 4 || !readField(item[0], row.mType) ||
            !readField(item[1], row.mT) || !readField(item[2], row.mP) || !readParam(item[3], row.mParam)) {
            return encodeError("a row is four integers: 32-bit type, time and position, 64-bit parameter",
                               index);
        }
        rows.push_back(row);
        if (row.mType == NOTE_TYPE_TERMINATE) {
            terminated = true;
            break;
        }
    }
    // The encoder writes up to the first terminating row; rows without one get it added.
    if (!terminated) rows.push_back(NoteData{});
    std::cout << gVazadeEncode(rows.data());
    return 0;
}

void printProblems(const std::vector<LintProblem>& problems, std::ostream& out) {
    for (const LintProblem& p : problems) out << lintLine(p) << '\n';
}

int lint(const std::string& text) {
    const VazadeDecodeInfo info = decodeCollecting(text);
    const std::vector<LintProblem> problems = lintChart(gVazadeData(), info, text);
    printProblems(problems, std::cout);
    return problems.empty() ? 0 : kExitProblems;
}

// Replaces path by text through a temporary file in the same directory, so a failed write leaves
// the old chart in place.
bool replaceFile(const std::string& path, const std::string& text, std::string& error) {
    const std::string temp = path + ".quilmora-chart-tmp";
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) {
        error = "cannot write " + temp + ": " + std::generic_category().message(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    const bool closed = std::fclose(out) == 0;
    std::error_code ec;
    if (!written || !closed) {
        fs::remove(temp, ec);
        error = "cannot write " + temp;
        return false;
    }
    // The rewritten chart keeps the file's permissions.
    const fs::perms perms = fs::status(path, ec).permissions();
    if (!ec) fs::permissions(temp, perms, ec);
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        error = "cannot replace " + path + ": " + ec.message();
        return false;
    }
    return true;
}

// The canonical form is the game's own encoding of what it reads: one row per line, single
// spaces, line feeds, the terminating row last. Text the game would read otherwise than it is
// written (numbers beyond 32 bits, junk, joined or cut rows, lines after the end) is refused, so
// formatting never loses what an author wrote.
int fmt(const std::string& text, const std::string& writePath) {
    const VazadeDecodeInfo info = decodeCollecting(text);
    const std::vector<LintProblem> problems = lintTextProblems(info, text);
    if (!problems.empty()) {
        printProblems(problems, std::cerr);
        std::cerr << "quilmora-chart: not formatted; the game would read these lines otherwise than written\n";
        return kExitUnusable;
    }
    const NoteData* table = gVazadeData();
    const std::vector<NoteData> rows(table, table + gVazadeLength(table));
    const std::string canonical = gVazadeEncode(table);
    // The game writes a negative parameter as a 64-bit unsigned number, which reads back beyond
    // 32 bits; the canonical text must read back as the same rows.
    const VazadeDecodeInfo again = decodeCollecting(canonical);
    int differs = again.issues.empty() ? -1 : again.issues.front().row;
    for (size_t i = 0; i < rows.size() && differs < 0; ++i) {
        const NoteData& back = table[i];
        if (back.mType != rows[i].mType || back.mT != rows[i].mT || back.mP != rows[i].mP ||
            back.mParam != rows[i].mParam)
            differs = int(i);
    }
    if (differs >= 0) {
        std::cerr << "quilmora-chart: not formatted; row " << differs;
        if (size_t(differs) < info.rowLines.size()) std::cerr << " (line " << info.rowLines[size_t(differs)] << ")";
        std::cerr << " would not read back as written (a negative parameter is written beyond 32 bits)\n";
        return kExitUnusable;
    }
    if (writePath.empty()) {
        std::cout << canonical;
        return 0;
    }
    if (canonical == text) return 0;
    std::string error;
    if (!replaceFile(writePath, canonical, error)) return fileError(error);
    return 0;
}

int exportEdited(const std::string& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return fileError("the save directory " + dir + " does not exist");
    const fs::path save = fs::path(dir) / SimpleSave::FILE_NAME;
    if (!fs::is_regular_file(save, ec)) return fileError("no save file " + save.string());
    std::FILE* probe = std::fopen(save.c_str(), "rb");
    if (!probe) return fileError("cannot read " + save.string() + ": " + std::generic_category().message(errno));
    std::fclose(probe);
    // The save store reads the writable directory's save file as the game does; a relative
    // directory is taken from where the tool runs.
    setenv("QUILMORA_WRITABLE_DIR", (fs::absolute(dir).string() + "/").c_str(), 1);
    const std::string chart = EditData::getVazade();
    if (chart.empty()) {
        std::cerr << "quilmora-chart: the save in " << dir << " holds no chart being edited\n";
        return kExitUnusable;
    }
    std::cout << chart;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // Standard output carries only the result; the log's lines (a terminating row added, a chart
    // cut) go to standard error, the codec's step lines nowhere.
    gVazadeSetDebugOutput(nullptr);
    engine::setLogSink([](const std::string& line) { std::cerr << line << '\n'; });

    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage("no command");
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "help" || command == "--help" || command == "-h") {
        std::cout << kHelp;
        return 0;
    }

    bool write = false;
    std::string saveDir;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::cout << kHelp;
            return 0;
        }
        if (a == "--write" && command == "fmt") {
            write = true;
        } else if (a == "--save-dir" && command == "export") {
            if (i + 1 == args.size()) return usage("--save-dir needs a directory");
            saveDir = args[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            return usage("unknown option " + a + " for " + command);
        } else {
            files.push_back(a);
        }
    }

    if (command == "export") {
        if (saveDir.empty() || !files.empty()) return usage("export takes --save-dir DIR and nothing else");
        return exportEdited(saveDir);
    }
    if (command != "decode" && command != "encode" && command != "lint" && command != "fmt")
        return usage("unknown command " + command);
    if (files.size() > 1) return usage(command + " takes at most one file");
    const std::string path = files.empty() ? std::string() : files[0];
    if (write && path.empty()) return usage("fmt --write needs a FILE to rewrite");

    std::string input, error;
    if (!readInput(path, input, error)) return fileError(error);
    if (command == "decode") return decode(input);
    if (command == "encode") return encode(input);
    if (command == "fmt") return fmt(input, write ? path : std::string());
    return lint(input);
}
