/*
 * Holds the program's one link table, built with its defaults on first use.
 */
#include "Classes/DDSystem/ddPlayLinks.h"

#include "Classes/DDSystem/ddSystem.h"

DDStroke* ddNoStageModule(DS_STAGE stage) {
    DD_ABORT_IF(true, "stage %d case", stage);
    return nullptr;
}

DDPlayLinks& ddPlayLinks() {
    static DDPlayLinks links;
    return links;
}
