/*
 * Makes empty chart records owned by the autorelease pool; whoever keeps one must retain it.
 */
#include "Classes/GameBM/VazadeData.h"

VazadeData* VazadeData::create() {
    return engine::createAutoreleased<VazadeData>();
}
