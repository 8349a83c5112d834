#include "Classes/GameBM/bmVazade.h"

#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Classes/DDSystem/ddSystem.h"
#include "engine/core/Log.h"

float gVazadeTotalTimeSec = 0.0f;

namespace {

NoteData sVazadeTable[kVazadeTableRows];

std::FILE*& debugOutput() {
    static std::FILE* out = stdout;
    return out;
}

void debugWrite(const char* text) {
    if (std::FILE* out = debugOutput()) std::fputs(text, out);
}

// Rows the decoder's reset looks at, and the run of empty rows that ends it early.
constexpr int kResetScanRows = 32768;
constexpr int kResetEmptyRun = 12;

// Clears the types of the chart an earlier decode left in the table.
void resetTable(NoteData* table) {
    int emptyRun = 0;
    for (int i = 0; i < kResetScanRows; ++i) {
        if (table[i].mType != 0) {
            table[i].mType = 0;
            emptyRun = 0;
        } else if (++emptyRun == kResetEmptyRun) {
            return;
        }
    }
}

float secondsOf(int32_t ms) {
    return static_cast<float>(ms * 0.001);
}

// Duration of the chart in rows[0..terminator): the time of the row before the terminator.
float durationBefore(const NoteData* rows, int terminator) {
    return terminator > 0 ? secondsOf(rows[terminator - 1].mT) : 0.0f;
}

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// One space-separated piece of a line, read the way the C library's atoi reads the piece once its
// tabs and full-width spaces are removed: optional leading white space, an optional sign, digits;
// anything else ends the number. Values beyond 64 bits saturate and the result keeps the low
// 32 bits, as glibc's atoi (a truncated strtol) does. The flags say where that reading differs
// from what the piece shows.
struct PieceReader {
    bool present = false;   // something besides blanks was in the piece
    bool overflow = false;  // the number does not fit 32 bits
    bool junk = false;      // a sign or letter besides the number, or no digit at all
    bool joined = false;    // a tab or full-width space between two parts of the piece
    int32_t value = 0;
    int length = 0;  // bytes taken by readPlain

    static constexpr uint64_t kInt32Max = uint64_t(std::numeric_limits<int32_t>::max());

    // The common piece, an optional minus and up to 18 digits followed by a separator, read
    // quickly; anything else is left to read(). The overflow flag is only set when checked.
    template <bool kCheck>
    bool readPlain(const char* p, const char* end) {
        const char* q = p;
        const bool negative = q < end && *q == '-';
        if (negative) ++q;
        const char* digits = q;
        uint64_t v = 0;  // wraps harmlessly on long runs, which are refused below
        while (q < end && static_cast<unsigned>(*q - '0') < 10u)
            v = v * 10 + static_cast<uint64_t>(*q++ - '0');
        const std::ptrdiff_t n = q - digits;
        if (n == 0 || n > 18 || (q < end && *q != ' ' && *q != '\n' && *q != '\r')) return false;
        present = true;
        if (kCheck) overflow = v > kInt32Max + (negative ? 1 : 0);
        value = static_cast<int32_t>(static_cast<uint32_t>(negative ? 0 - v : v));
        length = static_cast<int>(q - p);
        return true;
    }

    // Reads from p up to the next space or line end; returns where it stopped.
    const char* read(const char* p, const char* end) {
        enum { kLead, kDigits, kDone } state = kLead;
        bool negative = false;
        bool digitSeen = false;
        bool gap = false;  // a tab or full-width space after something was read
        uint64_t magnitude = 0;
        constexpr uint64_t kSaturated = std::numeric_limits<uint64_t>::max();
        constexpr uint64_t kGrowLimit = 1000000000000000000ULL;  // ×10 + 9 still fits
        for (; p < end; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == ' ' || c == '\n' || c == '\r') break;
            if (c == '\t') {
                gap = present;
                continue;
            }
            if (c == 0xE3 && end - p >= 3 && static_cast<unsigned char>(p[1]) == 0x80 &&
                static_cast<unsigned char>(p[2]) == 0x80) {
                p += 2;  // a full-width space
                gap = present;
                continue;
            }
            if (gap) joined = true;
            gap = false;
            present = true;
            const bool digit = c >= '0' && c <= '9';
            if (state == kLead) {
                if (c == '\v' || c == '\f') continue;
                if (c == '+' || c == '-') {
                    negative = c == '-';
                    state = kDigits;
                    continue;
                }
                state = digit ? kDigits : kDone;
            }
            if (state == kDigits) {
                if (!digit) {
                    state = kDone;
                } else if (magnitude != kSaturated) {
                    digitSeen = true;
                    magnitude = magnitude <= kGrowLimit ? magnitude * 10 + (c - '0') : kSaturated;
                }
            }
            if (state == kDone) junk = true;
        }
        if (present && !digitSeen) junk = true;
        overflow = magnitude > kInt32Max + (negative ? 1 : 0);
        int64_t wide;
        constexpr uint64_t kInt64Max = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
        if (negative) {
            wide = magnitude > kInt64Max ? std::numeric_limits<int64_t>::min()
                                         : -static_cast<int64_t>(magnitude);
        } else {
            wide =
                magnitude > kInt64Max ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(magnitude);
        }
        value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
        return p;
    }
};

// Notes what a piece's flags say (collecting decodes only).
void notePiece(const PieceReader& piece, int line, int row, int field, std::vector<VazadeTextIssue>& out) {
    if (piece.overflow) out.push_back({VazadeTextIssue::kOverflow, line, row, field});
    if (piece.junk) out.push_back({VazadeTextIssue::kNotANumber, line, row, field});
    if (piece.joined) out.push_back({VazadeTextIssue::kJoined, line, row, field});
}

// One row's line, formatted in a local buffer and appended at once.
void appendRow(std::string& out, const NoteData& row) {
    constexpr int kField = 24;  // room for any 64-bit decimal
    char line[4 * (kField + 1)];
    char* q = line;
    auto field = [&q](auto value, char separator) {
        q = std::to_chars(q, q + kField, value).ptr;
        *q++ = separator;
    };
    field(row.mType, ' ');
    field(row.mT, ' ');
    field(row.mP, ' ');
    field(static_cast<uint64_t>(row.mParam), '\n');
    out.append(line, q);
}

int64_t distance(int64_t a, int64_t b) {
    return a > b ? a - b : b - a;
}

}  // namespace

NoteData* gVazadeData() {
    return sVazadeTable;
}

void gVazadeSetDebugOutput(std::FILE* out) {
    debugOutput() = out;
}

void gSetVazade(const NoteData* rows) {
    NoteData* table = gVazadeData();
    if (rows == nullptr) {
        table[0] = NoteData{};
    } else {
        for (int i = 0;; ++i) {
            DD_ABORT_IF(i >= kVazadeMaxRows, "vazade over");
            if (rows != table) table[i] = rows[i];
            if (rows[i].mType == NOTE_TYPE_TERMINATE) break;
        }
    }
    // What running the encoder would leave, without making the text: its line and the duration.
    debugWrite("gVazadeEncode()\n");
    gVazadeTotalTimeSec = durationBefore(table, gVazadeLength(table) - 1);
}

std::string gVazadeEncode(const NoteData* rows) {
    debugWrite("gVazadeEncode()\n");
    const int terminator = gVazadeLength(rows) - 1;
    std::string text;
    // Most rows fit in 20 characters; reserving avoids regrowing a large chart's text.
    text.reserve(static_cast<size_t>(terminator + 1) * 20);
    for (int i = 0; i < terminator; ++i) appendRow(text, rows[i]);
    appendRow(text, rows[terminator]);
    gVazadeTotalTimeSec = durationBefore(rows, terminator);
    return text;
}

int gVazadeDecode(const std::string& text) {
    return gVazadeDecode(text, nullptr);
}

namespace {

// Every CR and LF ends a line (the text's CR LF, LF CR and lone CR line ends read like LF), and a
// line's pieces between spaces give the row's values in turn; each line starts a row afresh, so a
// short line is overwritten by the next one. Decoding stops after the line whose last completed row
// is the terminating row. A text without one gets a terminating row after its complete rows, and a
// text longer than a chart can hold is cut so that its last row is a terminating row: the table
// then always holds a chart that ends where the count says. With kCollect the decoder also fills
// the info's line and issue records; the game decodes without them, at full speed.
template <bool kCollect>
int decodeText(const std::string& text, VazadeDecodeInfo* info) {
    NoteData* table = gVazadeData();
    resetTable(table);

    const char* p = text.data();
    const char* const end = p + text.size();
    if (kCollect) {
        info->rowLines.clear();
        info->issues.clear();
    }
    int completed = 0;
    int firstTerminator = -1;
    bool truncated = false;
    bool full = false;
    int line = 1;
    while (p < end && !full) {
        int field = 0;
        int values = 0;
        while (p < end && !isLineEnd(*p)) {
            if (*p == ' ') {
                ++p;
                continue;
            }
            PieceReader piece;
            p = piece.readPlain<kCollect>(p, end) ? p + piece.length : piece.read(p, end);
            if (!piece.present) continue;
            if (kCollect) ++values;
            if (kCollect && (piece.overflow || piece.junk || piece.joined))
                notePiece(piece, line, completed, field, info->issues);
            NoteData& row = table[completed];
            switch (field) {
                case 0:
                    row.mType = piece.value;
                    break;
                case 1:
                    row.mT = piece.value;
                    break;
                case 2:
                    row.mP = piece.value;
                    break;
                default:
                    row.mParam = piece.value;
                    break;
            }
            if (++field < 4) continue;
            field = 0;
            if (row.mType == NOTE_TYPE_TERMINATE && firstTerminator < 0) firstTerminator = completed;
            if (kCollect) info->rowLines.push_back(line);
            ++completed;
            if (completed == kVazadeMaxRows) {
                // The table is full: whatever follows is not read.
                if (row.mType != NOTE_TYPE_TERMINATE) {
                    truncated = true;
                    if (firstTerminator < 0) {
                        row = NoteData{};
                        firstTerminator = completed - 1;
                    }
                }
                full = true;
                break;
            }
        }
        if (kCollect && !full) {
            if (field != 0) {
                info->issues.push_back({VazadeTextIssue::kShortLine, line, completed, values});
            } else if (values > 4) {
                info->issues.push_back({VazadeTextIssue::kSeveralRows, line, completed - values / 4, values});
            }
        }
        if (p < end && !full) {
            // CR LF is one line end for the line count (the rows read as for two).
            if (kCollect && !(*p == '\r' && p + 1 < end && p[1] == '\n')) ++line;
            ++p;
        }
        if (completed > 0 && table[completed - 1].mType == NOTE_TYPE_TERMINATE) break;
    }
    if (truncated) {
        engine::log("gVazadeDecode: the chart is longer than %d rows; it was cut there", kVazadeMaxRows);
    } else if (firstTerminator < 0) {
        table[completed] = NoteData{};
        engine::log("gVazadeDecode: no terminating row after %d rows; one was added", completed);
    }
    gVazadeTotalTimeSec = durationBefore(table, firstTerminator < 0 ? completed : firstTerminator);
    if (info) {
        info->terminated = firstTerminator >= 0 && !truncated;
        info->truncated = truncated;
        info->endOffset = static_cast<size_t>(p - text.data());
        info->endLine = line;
    }
    return completed;
}

}  // namespace

int gVazadeDecode(const std::string& text, VazadeDecodeInfo* info) {
    return info && info->collect ? decodeText<true>(text, info) : decodeText<false>(text, info);
}

int gVazadeLength(const NoteData* rows) {
    int n = 0;
    while (rows[n].mType != NOTE_TYPE_TERMINATE) ++n;
    return n + 1;
}

bool gVazadeIsSingleNote(int type) {
    switch (type) {
        case NOTE_TYPE_TAP:
        case NOTE_TYPE_FLICK:
        case NOTE_TYPE_CURVE:
        case NOTE_TYPE_TAP_SPEED:
        case NOTE_TYPE_TAP_FREEZE:
        case NOTE_TYPE_TAP_RADIATE:
        case NOTE_TYPE_TAP_SHARP:
        case NOTE_TYPE_TAP_SPAWN:
            return true;
        default:
            return false;
    }
}

int gVazadeNoteCount(const NoteData* rows) {
    int count = 0;
    for (const NoteData* row = rows; row->mType != NOTE_TYPE_TERMINATE; ++row) {
        DD_ABORT_IF(row->mType >= 42, "note type %d", row->mType);
        // A trace counts at its last row; a reference row stands for a whole trace.
        if (gVazadeIsSingleNote(row->mType) || row->mType == NOTE_TYPE_TRACE_REF ||
            (row->mType == NOTE_TYPE_TRACE && row->mParam != 0))
            ++count;
    }
    return count;
}

int gVazadeFindNearDuplicate(const NoteData* written, int count, const NoteData& candidate) {
    constexpr int64_t kLookBackMs = 4500;
    constexpr int64_t kNearMs = 99;
    constexpr int64_t kNearPosition = 76;
    // A base line command is the author's move of the line, whatever note lies beside it: it is
    // never a duplicate and never makes a note one.
    if (candidate.mType == NOTE_TYPE_COMMAND) return -1;
    for (int j = count - 1; j >= 0; --j) {
        const NoteData& w = written[j];
        if (static_cast<int64_t>(candidate.mT) - w.mT > kLookBackMs) break;
        if (w.mType == NOTE_TYPE_COMMAND) continue;
        if (distance(candidate.mT, w.mT) <= kNearMs && distance(candidate.mP, w.mP) < kNearPosition) return j;
    }
    return -1;
}

NoteData* gVazadeNewTraceRef() {
    return new NoteData[kVazadeTracePointMax]();
}

int gVazadeFixRef() {
    NoteData* table = gVazadeData();
    const int length = gVazadeLength(table);
    const std::vector<NoteData> scratch(table, table + length);

    int out = 0;
    bool full = false;
    for (int i = 0; i < length - 1 && !full; ++i) {
        const NoteData& row = scratch[i];
        if (row.mType == NOTE_TYPE_TRACE_REF) {
            const NoteData* points = row.traceRef();
            DD_ABORT_IF(points == nullptr, "trace ref %d", i);
            for (int k = 0;; ++k) {
                // A trace cut by the bound or by the end of its array still ends with an end row,
                // so the rows after it are not read as more of its points.
                if (out == kVazadeFixRefMaxRows || k == kVazadeTracePointMax) {
                    table[out - 1].mParam = 1;
                    if (k == kVazadeTracePointMax) {
                        engine::log("gVazadeFixRef: trace at %d ms has no end row in %d points", points[0].mT,
                                    kVazadeTracePointMax);
                    }
                    break;
                }
                table[out++] = points[k];
                if (points[k].mParam != 0) break;
            }
        } else if (gVazadeFindNearDuplicate(table, out, row) < 0) {
            table[out++] = row;
        }
        if (out == kVazadeFixRefMaxRows) {
            debugWrite("指譜でかすぎ バッファオーバー\n");
            full = true;
        }
    }
    table[out] = NoteData{};
    for (int i = 0; i < length - 1; ++i) {
        if (scratch[i].mType == NOTE_TYPE_TRACE_REF) delete[] scratch[i].traceRef();
    }
    return out + 1;
}

void gVazadePrint(NoteData*) {}
void gVazadePrint(NoteData&) {}
