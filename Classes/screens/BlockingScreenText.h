#pragma once
// Puts a title and a message, centred, on a blocking screen's layer.
#include <string>

namespace engine {
class Node;
}

void gAddBlockingScreenText(engine::Node* layer, const std::string& title, const std::string& message);
