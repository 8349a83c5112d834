/*
 * Keeps the one shared link table, made at the first call.
 */
#include "Classes/screens/ScreenLinks.h"

ScreenLinks& gScreenLinks() {
    static ScreenLinks links{[](int, int, VazadeData*) -> engine::Scene* { return nullptr; }};
    return links;
}
