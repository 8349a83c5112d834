// Chart texts from outside (service downloads, the save file, pages): decoded into the chart
// table, cleaned of rows the play cannot use, counted, rated and encoded again. The decoder must
// leave a terminated chart in the table, and the cleaned chart must survive its own text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Classes/GameBM/bmVazade.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Rows an earlier input may have written; they are cleared so that every input starts from the
// empty table a fresh process has (clearing the whole table each time would slow the run down).
int sDirtyRows = 0;

void clearTable() {
    std::memset(static_cast<void*>(gVazadeData()), 0, sizeof(NoteData) * static_cast<size_t>(sDirtyRows));
    sDirtyRows = 0;
}

bool sameRow(const NoteData& a, const NoteData& b) {
    return a.mType == b.mType && a.mT == b.mT && a.mP == b.mP && a.mParam == b.mParam;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceLog();
    gVazadeSetDebugOutput(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    clearTable();
    const std::string text(reinterpret_cast<const char*>(data), size);
    NoteData* table = gVazadeData();

    // The authors' tools decode with the text records: the rows must be the game's own.
    VazadeDecodeInfo collected;
    collected.collect = true;
    const int collectedCount = gVazadeDecode(text, &collected);
    const std::vector<NoteData> collectedRows(table, table + collectedCount + 1);
    fuzz::check(collected.rowLines.size() == size_t(collectedCount), "every row has its line");
    fuzz::check(std::is_sorted(collected.rowLines.begin(), collected.rowLines.end()), "rows come in line order");
    fuzz::check(collected.endOffset <= text.size(), "reading stops inside the text");
    sDirtyRows = std::min(collectedCount + 1, kVazadeTableRows);
    clearTable();

    VazadeDecodeInfo info;
    const int completed = gVazadeDecode(text, &info);
    sDirtyRows = std::min(completed + 1, kVazadeTableRows);
    fuzz::check(completed == collectedCount && info.endOffset == collected.endOffset, "same reading with records");
    for (int i = 0; i <= completed; ++i)
        fuzz::check(sameRow(table[i], collectedRows[size_t(i)]), "same rows with records");
    fuzz::check(completed >= 0 && completed <= kVazadeMaxRows, "row count within the table");
    const int length = gVazadeLength(table);
    fuzz::check(length <= completed + 1, "the decoded chart ends within the rows read");
    fuzz::check(!info.truncated || length <= kVazadeMaxRows, "a cut chart ends at the cut");

    gVazadeValidate(table);
    fuzz::check(gVazadeFindUnplayable(table).empty(), "nothing unplayable is left");
    fuzz::check(gVazadeFindOutOfBounds(table).empty(), "no value out of bounds is left");
    fuzz::check(gVazadeFindCrowded(table).empty(), "every note left finds a touch region");
    const int rows = gVazadeLength(table);
    fuzz::check(rows <= length, "cleaning removes rows only");
    gSetVazade(table);
    gVazadeNoteCount(table);
    gVazadeLevel(table);
    gVazadeLevelRatio(table);

    // The cleaned chart read back from its own text: every field returns, except that a negative
    // parameter (written as an unsigned 64-bit number) reads back as -1.
    const std::vector<NoteData> before(table, table + rows);
    const std::string encoded = gVazadeEncode(table);
    VazadeDecodeInfo again;
    const int reread = gVazadeDecode(encoded, &again);
    fuzz::check(again.terminated && reread == rows, "the chart's own text reads back whole");
    for (int i = 0; i < rows; ++i) {
        NoteData expected = before[i];
        if (expected.mParam < 0) expected.mParam = -1;
        fuzz::check(sameRow(table[i], expected), "every row reads back from the chart's text");
    }
    return 0;
}
