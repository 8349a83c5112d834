#include "Classes/app/GameStart.h"

#include <vector>

#include "Classes/DDSystem/ddResourceCommon.h"
#include "Classes/GameBM/bmVazade.h"
#include "Classes/app/GameModules.h"
#include "engine/core/FileUtils.h"

void gStartGame() {
    // The pictures of the device's resolution, after the content roots.
    engine::FileUtils::getInstance().setSearchPaths({""});
    ddResourceAddSearchPaths();
    gInstallGameModules();
}

std::string gChartProblem(const std::string& text) {
    const int rows = gVazadeDecode(text);
    // Unplayable rows first: counting the notes of a table with an unknown row type is fatal.
    const std::vector<VazadeProblem> problems = gVazadeFindUnplayable(gVazadeData());
    if (!problems.empty()) return "row " + std::to_string(problems.front().row) + ": " + problems.front().message;
    if (rows <= 1 || gVazadeNoteCount(gVazadeData()) == 0) return "no notes to play";
    return "";
}
