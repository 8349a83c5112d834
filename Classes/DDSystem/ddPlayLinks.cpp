#include "Classes/DDSystem/ddPlayLinks.h"

DDPlayLinks& ddPlayLinks() {
    static DDPlayLinks links;
    return links;
}
