#pragma once
// A picture from an address shown on a node: fetched once over HTTP through the engine's client
// and kept in the texture cache under its address, so a second request for it is not sent.
#include <functional>
#include <string>

#include "engine/core/Math.h"

namespace engine {
class Node;
}

class WebSprite {
  public:
    static constexpr int kZOrder = 100;
    static constexpr float kFadeSeconds = 0.66f;

    // Adds the picture scaled to rect (origin = its top-left corner) to parent, fading in, then
    // calls done. A failed fetch or a body that is not a picture adds nothing and calls done.
    static void addWebImage(engine::Node* parent, const std::string& url, const engine::Rect& rect,
                            std::function<void()> done);
    // The video service's thumbnail of a video: the thumbnail base address (setting
    // "thumbnail_root", QM_ROOT + "vi/" by default) + the percent-encoded id + "/default.jpg".
    static std::string videoThumbnail(const std::string& videoId);
};
