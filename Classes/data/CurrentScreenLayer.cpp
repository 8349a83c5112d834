/*
 * Holds one replaceable lookup in a function-local static, which is therefore built before its
 * first use.
 */
#include "Classes/data/CurrentScreenLayer.h"

#include <utility>

namespace {
CurrentScreenLayerLookup& lookupSlot() {
    static CurrentScreenLayerLookup lookup;
    return lookup;
}
}  // namespace

engine::Node* gCurrentScreenLayer() {
    const CurrentScreenLayerLookup& lookup = lookupSlot();
    return lookup ? lookup() : nullptr;
}

CurrentScreenLayerLookup gSetCurrentScreenLayerLookup(CurrentScreenLayerLookup lookup) {
    // Returning the old lookup lets a caller restore it later.
    return std::exchange(lookupSlot(), std::move(lookup));
}
