/*
 * Builds the link and the localized messages for sharing a chart or a result, filling each text's
 * placeholders strictly by position.
 */
#include "Classes/online/ShareTexts.h"

#include <vector>

#include "Classes/DDSystem/LocalizationString.h"
#include "Classes/online/QMWebAPI.h"

namespace {
// The format with each "%s" or "%d" replaced by the next value, in order.
std::string fill(const std::string& format, const std::vector<std::string>& values) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A lone trailing % and placeholders left after the values run out are copied unchanged.
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd') &&
            next < values.size()) {
            // Inserted text is not scanned again, so a title containing "%s" stays intact.
            out += values[next++];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}
}  // namespace

std::string gShareLink(const std::string& yid) {
    if (QM_URLOUT.empty()) QMWebAPI::initBaseAddresses();
    return QM_URLOUT + "info/" + "?parameter=" + QMWebAPI::urlEncode("S.method=openVazade;S.yid=" + yid) + "/";
}

std::string gShareVazadeText(const std::string& title, const std::string& composer) {
    return fill(GetLocalizationString(MSD_SHARE_VAZADE, true), {title, composer});
}

std::string gShareResultText(const std::string& title, int score, const std::string& rank) {
    // Translations must keep this order: "%s: %d (%s)" with A, 900, S gives "A: 900 (S)".
    return fill(GetLocalizationString(MSD_SHARE_RESULT, true), {title, std::to_string(score), rank});
}
