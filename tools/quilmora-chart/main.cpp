// quilmora-chart: decode, encode and lint chart texts with the game's own codec.
//
//   quilmora-chart decode [FILE]   chart text -> JSON (rows, duration, counts, difficulty)
//   quilmora-chart encode [FILE]   {"rows": [[type, time, position, parameter], ...]} -> chart text
//   quilmora-chart lint [FILE]     one problem per line, "row N: ..."
//
// Without FILE the input is standard input. Exit status: 0 fine, 1 lint found problems, 2 the
// chart or the rows cannot be used (decode, encode), 3 bad usage or unreadable input.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/GameBM/bmVazade.h"
#include "lint.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kExitProblems = 1;
constexpr int kExitUnusable = 2;
constexpr int kExitUsage = 3;

int usage() {
    std::cerr << "usage: quilmora-chart decode|encode|lint [FILE]\n";
    return kExitUsage;
}

bool readInput(const char* path, std::string& out) {
    if (path == nullptr) {
        out.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return !std::cin.bad();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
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

int decode(const std::string& text) {
    VazadeDecodeInfo info;
    const int count = gVazadeDecode(text, &info);
    const float duration = gVazadeTotalTimeSec;
    NoteData* table = gVazadeData();

    const std::vector<VazadeProblem> problems = gVazadeFindUnplayable(table);
    if (!problems.empty()) {
        printJson(Json{{"error", problems.front().message}, {"row", problems.front().row}});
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

int lint(const std::string& text) {
    VazadeDecodeInfo info;
    gVazadeDecode(text, &info);
    const std::vector<LintProblem> problems = lintChart(gVazadeData(), info);
    for (const LintProblem& p : problems) std::cout << "row " << p.row << ": " << p.message << '\n';
    return problems.empty() ? 0 : kExitProblems;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    if (argc < 2 || argc > 3) return usage();
    const std::string command = argv[1];
    const char* path = argc == 3 ? argv[2] : nullptr;
    if (command != "decode" && command != "encode" && command != "lint") return usage();

    std::string input;
    if (!readInput(path, input)) {
        std::cerr << "quilmora-chart: cannot read " << (path ? path : "standard input") << '\n';
        return kExitUsage;
    }
    // Standard output carries only the result; the codec's diagnostic lines go with the log.
    gVazadeSetDebugOutput(stderr);
    if (command == "decode") return decode(input);
    if (command == "encode") return encode(input);
    return lint(input);
}
