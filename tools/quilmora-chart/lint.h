#pragma once
// Problems a chart author should fix before publishing a chart.
#include <string>
#include <vector>

#include "Classes/GameBM/bmVazade.h"

struct LintProblem {
    int row;
    std::string message;
};

// Checks the chart in rows (ending at its terminating row) as decoded with info; problems come
// back ordered by row.
std::vector<LintProblem> lintChart(const NoteData* rows, const VazadeDecodeInfo& info);
