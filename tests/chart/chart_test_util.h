#pragma once
// Small helpers shared by the chart tests.
#include <ostream>
#include <string>
#include <vector>

#include "Classes/GameBM/bmVazade.h"

inline bool operator==(const NoteData& a, const NoteData& b) {
    return a.mType == b.mType && a.mT == b.mT && a.mP == b.mP && a.mParam == b.mParam;
}

inline void PrintTo(const NoteData& r, std::ostream* os) {
    *os << "{" << r.mType << ", " << r.mT << ", " << r.mP << ", " << r.mParam << "}";
}

// n centre taps from start, step milliseconds apart, without a terminating row.
inline std::vector<NoteData> taps(int n, int start, int step) {
    std::vector<NoteData> rows;
    rows.reserve(n + 1);
    for (int i = 0; i < n; ++i) rows.push_back({NOTE_TYPE_TAP, start + i * step, 384, 0});
    return rows;
}

// The text of rows, one line each, written by hand so that tests do not depend on the encoder.
inline std::string encodeRows(const std::vector<NoteData>& rows) {
    std::string text;
    for (const NoteData& r : rows) {
        text += std::to_string(r.mType) + ' ' + std::to_string(r.mT) + ' ' + std::to_string(r.mP) + ' ' +
                std::to_string(static_cast<unsigned long long>(r.mParam)) + '\n';
    }
    return text;
}

// rows followed by a terminating row, as text.
inline std::string chartText(std::vector<NoteData> rows) {
    rows.push_back({NOTE_TYPE_TERMINATE, 0, 0, 0});
    return encodeRows(rows);
}

// Zeroes the start of the chart table so that rows a test did not write read as zero.
inline void clearTableStart(int rows = 64) {
    for (int i = 0; i < rows; ++i) gVazadeData()[i] = NoteData{};
}
