#pragma once
// Problems a chart author should fix before publishing a chart, each at its line of the text.
#include <string>
#include <vector>

#include "Classes/GameBM/bmVazade.h"

struct LintProblem {
    int line;  // line of the text, from 1
    int row;   // the row concerned, or -1 for a line that holds no row
    std::string message;
};

// "line L (row N): message", or "line L: message" without a row.
std::string lintLine(const LintProblem& problem);

// What an issue of the text means, in a sentence.
std::string lintTextIssue(const VazadeTextIssue& issue);

// The places where the game would read text (decoded with info.collect) otherwise than it is
// written: numbers beyond 32 bits, junk, joined or incomplete rows, a chart cut for its size,
// text after the terminating row. Several rows on one line are read as written and not listed.
std::vector<LintProblem> lintTextProblems(const VazadeDecodeInfo& info, const std::string& text);

// Every problem of the chart in rows (ending at its terminating row) decoded from text with
// info.collect: the text's own, what the game's check removes or cuts (rows it cannot play or
// compute with, overlong traces, notes beyond what the touch regions hold at once), rows out of
// time order, unended traces, near-duplicates the editor drops, and the editor's size rules.
// Ordered by line.
std::vector<LintProblem> lintChart(const NoteData* rows, const VazadeDecodeInfo& info, const std::string& text);
