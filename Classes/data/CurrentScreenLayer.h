#pragma once
// Where the save store finds the layer of the screen on show, to run its delayed write as an
// action of that layer. The screen base layer installs the lookup (its current-layer pointer);
// tests install their own node.
#include <functional>

namespace engine {
class Node;
}

using CurrentScreenLayerLookup = std::function<engine::Node*()>;

// The current screen's layer, or nullptr when no screen is up (or no lookup is installed).
engine::Node* gCurrentScreenLayer();
// Replaces the lookup; an empty function means "no screen". Returns the previous lookup.
CurrentScreenLayerLookup gSetCurrentScreenLayerLookup(CurrentScreenLayerLookup lookup);
