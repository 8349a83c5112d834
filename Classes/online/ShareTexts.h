#pragma once
// What a share carries: the link of a chart on the public web site, which reopens the game on
// that chart, and the share texts of a chart and of a result.
#include <string>

// QM_URLOUT + "info/?parameter=" + the encoded extras "S.method=openVazade;S.yid=<yid>" + "/".
std::string gShareLink(const std::string& yid);

// The message table's MSD_SHARE_VAZADE and MSD_SHARE_RESULT (always the Japanese texts) filled
// in, whatever their length. The titles are the players' own texts: they are put in as they
// are, never read as a format.
std::string gShareVazadeText(const std::string& title, const std::string& composer);
std::string gShareResultText(const std::string& title, int score, const std::string& rank);
