#include "Classes/DDSystem/ddView.h"

namespace {
// A 1080 x 1920 phone until the host reports its surface.
engine::Size sFrameSize(1080, 1920);
engine::Size sDesignResolution(320, 480);
}  // namespace

engine::Size ddViewFrameSize() { return sFrameSize; }

void ddViewSetDesignResolution(float w, float h) { sDesignResolution = engine::Size(w, h); }

engine::Size ddViewDesignResolution() { return sDesignResolution; }

void ddViewSetFrameSize(float w, float h) { sFrameSize = engine::Size(w, h); }
