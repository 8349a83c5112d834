#include "Classes/app/GameStart.h"

#include <sstream>
#include <vector>

#include "Classes/DDSystem/ddResourceCommon.h"
#include "Classes/GameBM/bmVazade.h"
#include "Classes/app/GameModules.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

void gStartGame() {
    // The pictures of the device's resolution, after the content roots.
    engine::FileUtils::getInstance().setSearchPaths({""});
    ddResourceAddSearchPaths();
    gInstallGameModules();
}

std::string gChartProblem(const std::string& text, std::string* cut) {
    const int rows = gVazadeDecode(text);
    // Unplayable rows first: counting the notes of a table with an unknown row type is fatal.
    const std::vector<VazadeProblem> problems = gVazadeFindUnplayable(gVazadeData());
    if (!problems.empty()) return "row " + std::to_string(problems.front().row) + ": " + problems.front().message;
    if (rows <= 1 || gVazadeNoteCount(gVazadeData()) == 0) return "no notes to play";
    // The game's own check, as the play runs it: what it refuses, and the traces it cuts.
    std::string refused, cutLines;
    {
        engine::LogCapture capture;
        gVazadeValidate(gVazadeData());
        std::istringstream lines(capture.text());
        for (std::string line; std::getline(lines, line);)
            (line.find(" cut to ") != std::string::npos ? cutLines : refused) += line + "\n";
    }
    if (cut) *cut = cutLines;
    if (!refused.empty()) return "the game cannot play it as written:\n" + refused;
    return "";
}
