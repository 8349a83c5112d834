#pragma once
// The per-vertex colour array of a four-vertex quad, every vertex in one colour.
#include "engine/core/Math.h"

namespace engine {

inline void fillQuadColors(float (&colors)[16], const Color4F& c) {
    for (int i = 0; i < 4; ++i) {
        colors[i * 4 + 0] = c.r;
        colors[i * 4 + 1] = c.g;
        colors[i * 4 + 2] = c.b;
        colors[i * 4 + 3] = c.a;
    }
}

}  // namespace engine
